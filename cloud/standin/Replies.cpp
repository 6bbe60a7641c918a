/*
 * Turns results and failures into HTTP answers. The error senders build their JSON body and pass
 * it through sendJson to sendJsonText, the one place that sets status and content type.
 * sendSqlError first picks a status from the SQLSTATE, then answers through sendRestError.
 */
#include "cloud/standin/Replies.hpp"

namespace varlune::cloud {
namespace {

nlohmann::json textOrNull(std::string_view text) {
  return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(std::string(text));
}

// The exact codes must be tested before the class prefixes: 23505 answers 409, while 23502 falls
// through to the "23" test and answers 400. An unlisted state counts as a server error, 500.
int statusForSqlState(const std::string& state) {
  if (state == "42501") return 403;
  if (state == "23503" || state == "23505") return 409;
  if (state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0 || state == "P0001") return 400;
  if (state == "42883" || state == "42P01") return 404;
  if (state == "40001" || state == "40P01") return 409;
  if (state == "57014") return 504;
  if (state.rfind("08", 0) == 0) return 503;
  return 500;
}

}  // namespace

void sendJson(httplib::Response& response, int status, const nlohmann::json& body) {
  sendJsonText(response, status, body.dump());
}

void sendJsonText(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_content(body, "application/json; charset=utf-8");
}

void sendAuthError(httplib::Response& response, int status, std::string_view errorCode, std::string_view message) {
  sendJson(response, status, {{"code", status}, {"error_code", errorCode}, {"msg", message}});
}

void sendRestError(httplib::Response& response, int status, std::string_view code, std::string_view message,
                   std::string_view details, std::string_view hint) {
  sendJson(response, status,
           {{"code", code}, {"details", textOrNull(details)}, {"hint", textOrNull(hint)}, {"message", message}});
}

void sendSqlError(httplib::Response& response, const SqlError& error) {
  int status = statusForSqlState(error.sqlState);
  if (status == 503) {
    // The connection's own text can carry host names and the like: keep it in the log, not in the answer.
    sendRestError(response, status, error.sqlState, "Database unavailable");
    return;
  }
  sendRestError(response, status, error.sqlState, error.message, error.detail, error.hint);
}

nlohmann::json parseObject(const std::string& body) {
  // With exceptions switched off, malformed text gives a discarded value. That is not an object
  // either, so broken JSON, an array and a bare number all end in the same result, which callers
  // test with is_discarded().
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_object()) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return parsed;
}

}  // namespace varlune::cloud
