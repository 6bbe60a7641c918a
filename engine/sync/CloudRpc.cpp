/*
 * Sends a database function call as an HTTP POST and turns the response into one RpcAnswer for the
 * caller's callback. Both entry points meet in callWithBody. The callback given to the transport
 * holds the live flag and the caller's callback itself, so it needs nothing from the CloudRpc
 * object.
 */
#include "engine/sync/CloudRpc.hpp"

namespace varlune::sync {

void CloudRpc::call(const std::string& function, const nlohmann::ordered_json& parameters, const std::string& accessToken,
                    std::int64_t timeoutMs, std::shared_ptr<bool> live, Done done) {
  callWithBody(function, parameters.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
               accessToken, timeoutMs, std::move(live), std::move(done));
}

void CloudRpc::callWithBody(const std::string& function, std::string parameters, const std::string& accessToken,
                            std::int64_t timeoutMs, std::shared_ptr<bool> live, Done done) {
  account::HttpRequest request;
  request.method = "POST";
  request.url = settings_.url + "/rest/v1/rpc/" + function;
  request.headers = {{"apikey", settings_.key},
                     {"Authorization", "Bearer " + accessToken},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/json"}};
  request.body = std::move(parameters);
  request.timeoutMs = timeoutMs;
  transport_.send(std::move(request), [live = std::move(live), done = std::move(done)](account::HttpResponse response) {
    if (!*live) return;
    RpcAnswer answer;
    answer.timedOut = response.timedOut;
    if (!response.answered) {
      answer.error = response.timedOut ? "Request timed out" : response.failure;
      return done(std::move(answer));
    }
    // With exceptions off, text that isn't JSON gives a discarded value instead of a throw. Such a
    // value is not an object either, so a 200 with an empty body ends in the last branch as "HTTP
    // 200" with ok left false.
    nlohmann::ordered_json body = nlohmann::ordered_json::parse(response.body, nullptr, false);
    if (response.status >= 200 && response.status < 300 && !body.is_discarded()) {
      answer.ok = true;
      answer.body = std::move(body);
    } else if (body.is_object() && body.contains("message") && body["message"].is_string()) {
      answer.error = body["message"].get<std::string>();
    } else {
      answer.error = "HTTP " + std::to_string(response.status);
    }
    done(std::move(answer));
  });
}

}  // namespace varlune::sync
