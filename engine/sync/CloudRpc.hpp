// The three database functions the sync engine calls, as POST /rest/v1/rpc/<function> with the publishable key and
// the account's access token. Each call carries its own time limit. A call belongs to a run: once the run has ended
// (its `live` flag is false), a late answer is dropped unheard.
#pragma once

#include "engine/account/CloudSettings.hpp"
#include "engine/account/HttpTransport.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace varlune::sync {

struct RpcAnswer {
  bool ok = false;
  bool timedOut = false;
  nlohmann::ordered_json body;  // the parsed answer when ok
  std::string error;    // the backend's message, or why there is no answer
};

class CloudRpc {
 public:
  using Done = std::function<void(RpcAnswer)>;
  CloudRpc(const account::CloudSettings& settings, account::HttpTransport& transport)
      : settings_(settings), transport_(transport) {}

  void call(const std::string& function, const nlohmann::ordered_json& parameters, const std::string& accessToken,
            std::int64_t timeoutMs, std::shared_ptr<bool> live, Done done);
  // The same with the parameters already written as a JSON object's text (large pushes are assembled from the
  // records' stored text rather than built as a document and written again).
  void callWithBody(const std::string& function, std::string parameters, const std::string& accessToken,
                    std::int64_t timeoutMs, std::shared_ptr<bool> live, Done done);

 private:
  const account::CloudSettings& settings_;
  account::HttpTransport& transport_;
};

}  // namespace varlune::sync
