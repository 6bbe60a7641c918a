/*
 * Stores each accepted form submission as its own JSON file. The handler checks the form id and
 * the body, picks a unique name, writes under a temporary name and renames the file before it
 * answers. Requests share one counter, which is atomic because httplib runs handlers on several
 * threads.
 */
#include "cloud/standin/FeedbackRoutes.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "cloud/standin/Replies.hpp"
#include "engine/common/Log.hpp"

namespace varlune::cloud {
namespace {

constexpr const char* kPrefix = "[Feedback]";

// Accepts 1 to 64 ASCII letters, digits, hyphens or underscores: "bug-report_2" passes, "a.b" does
// not.
bool safeFormId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

void registerFeedbackRoutes(httplib::Server& server, Services& services) {
  server.Post(R"(/feedback/([^/]+))", [&services](const httplib::Request& request, httplib::Response& response) {
    const std::string& folder = services.settings.feedbackDir;
    const std::string formId = request.matches[1];
    if (folder.empty() || !safeFormId(formId)) {
      sendJson(response, 404, {{"error", "No such form"}});
      return;
    }
    // Kept in the order it came, so a test sees the fields as the form sent them.
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body, nullptr, false);
    // With exceptions switched off, a body that fails to parse becomes a discarded value, which is
    // not an object either.
    if (!body.is_object()) {
      sendJson(response, 400, {{"error", "The submission must be a JSON object"}});
      return;
    }
    // Tells apart submissions that arrive within the same millisecond.
    static std::atomic<unsigned> sequence{0};
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string name = folder + "/" + std::to_string(now) + "-" + std::to_string(++sequence) + ".json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the rename. A reader looking for .json files does not meet a half-written one.
    std::ofstream(name + ".part") << nlohmann::ordered_json{{"formId", formId},
                                                     {"contentType", request.get_header_value("Content-Type")},
                                                     {"accept", request.get_header_value("Accept")},
                                                     {"body", body}}
                                         .dump()
                                  << "\n";
    std::rename((name + ".part").c_str(), name.c_str());
    log::info(kPrefix, "Stored a submission for form " + formId);
    sendJson(response, 200, {{"ok", true}});
  });
}

}  // namespace varlune::cloud
