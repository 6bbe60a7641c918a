#include "engine/account/FeedbackForm.hpp"
#include "engine/common/Encoding.hpp"

#include "engine/common/Log.hpp"

#include <cstdlib>
#include <fstream>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Feedback]";
// Applies to each request separately: a submission that needs a token may take about 30 seconds,
// 15 for the token and 15 for the form.
constexpr std::int64_t kTimeoutMs = 15000;

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string webAddressOrEmpty(std::string url, const char* what) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    log::warn(kPrefix, std::string("The ") + what + " must start with http:// or https://, ignoring it");
    return {};
  }
  return url;
}

bool successStatus(int status) { return status >= 200 && status < 300; }

nlohmann::ordered_json failure(const std::string& reason) { return {{"success", false}, {"error", reason}}; }

}  // namespace

FeedbackSettings loadFeedbackSettings(const std::filesystem::path& dataFolder) {
  FeedbackSettings settings;
  const std::filesystem::path file = dataFolder / "settings.json";
  std::error_code missing;
  // The overload with an error code does not throw; a path that cannot be examined counts as
  // having no settings file.
  if (std::filesystem::exists(file, missing)) {
    std::ifstream in(file);
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so a broken file leaves the settings empty.
    const nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_object()) {
      auto read = [&parsed](const char* name, std::string& into) {
        if (parsed.contains(name) && parsed[name].is_string()) into = parsed[name].get<std::string>();
      };
      read("feedbackEndpoint", settings.endpoint);
      read("feedbackFormId", settings.formId);
      read("feedbackSpamKey", settings.spamKey);
      read("feedbackSpamEndpoint", settings.spamEndpoint);
    }
  }
  auto override = [](const char* variable, std::string& into) {
    // A variable set to an empty string counts as unset, so it cannot blank out a value from the
    // file.
    if (std::string value = fromEnvironment(variable); !value.empty()) into = value;
  };
  override("VARLUNE_FEEDBACK_ENDPOINT", settings.endpoint);
  override("VARLUNE_FEEDBACK_FORM_ID", settings.formId);
  override("VARLUNE_FEEDBACK_SPAM_KEY", settings.spamKey);
  override("VARLUNE_FEEDBACK_SPAM_ENDPOINT", settings.spamEndpoint);
  // Checked after the overrides, so a malformed address from the environment ends up empty rather
  // than falling back to the one in the file.
  settings.endpoint = webAddressOrEmpty(settings.endpoint, "feedback endpoint");
  settings.spamEndpoint = webAddressOrEmpty(settings.spamEndpoint, "spam-protection address");
  return settings;
}

void FeedbackForm::submit(nlohmann::ordered_json body, Done done) {
  // This refusal and the one for a missing token address call done before submit() returns; the
  // other outcomes arrive through the transport's callback.
  if (!settings_.configured()) {
    done(failure("Feedback is not configured"));
    return;
  }
  if (settings_.spamKey.empty()) {
    post(std::move(body), std::move(done));
    return;
  }
  if (settings_.spamEndpoint.empty()) {
    log::error(kPrefix, "A spam-protection key is set but no address to obtain its token from");
    done(failure("No spam-protection token"));
    return;
  }
  HttpRequest request;
  request.method = "POST";
  request.url = settings_.spamEndpoint;
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  request.body = nlohmann::json{{"publicKey", settings_.spamKey}}.dump();
  request.timeoutMs = kTimeoutMs;
  // The callback is mutable so that body and done can be moved on into post(). It also holds this,
  // so the form must still exist when the token answer arrives.
  http_.send(std::move(request), [this, body = std::move(body), done = std::move(done)](HttpResponse answer) mutable {
    const nlohmann::json parsed = nlohmann::json::parse(answer.body, nullptr, false);
    if (!answer.answered || !successStatus(answer.status) || !parsed.is_object() || !parsed.contains("token") ||
        !parsed["token"].is_string()) {
      log::error(kPrefix, "No spam-protection token:", answer.answered ? "status " + std::to_string(answer.status)
                                                                       : answer.failure);
      done(failure("No spam-protection token"));
      return;
    }
    body["_botpoison"] = parsed["token"].get<std::string>();
    post(std::move(body), std::move(done));
  });
}

void FeedbackForm::post(nlohmann::ordered_json body, Done done) {
  HttpRequest request;
  request.method = "POST";
  request.url = settings_.endpoint + "/" + encoding::percentEncode(settings_.formId);
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  request.timeoutMs = kTimeoutMs;
  http_.send(std::move(request), [done = std::move(done)](HttpResponse answer) {
    if (!answer.answered) {
      log::error(kPrefix, "Sending failed:", answer.timedOut ? "timed out" : answer.failure);
      done(failure(answer.timedOut ? "timed out" : "network"));
      return;
    }
    if (!successStatus(answer.status)) {
      // The service's answer is kept for the log only; the writer sees the form's own failure text.
      log::error(kPrefix, "The form service refused the submission with status " + std::to_string(answer.status) +
                              ": " + answer.body.substr(0, 500));
      done(failure("status " + std::to_string(answer.status)));
      return;
    }
    if (!nlohmann::json::accept(answer.body)) log::warn(kPrefix, "The form service's answer is not JSON");
    log::info(kPrefix, "Feedback sent");
    done({{"success", true}});
  });
}

}  // namespace varlune::account
