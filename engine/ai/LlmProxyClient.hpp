// The one road to the language model: a POST of the chat messages to the backend's "llm-proxy" edge function with
// the publishable key and the signed-in account's access token. The function holds the provider's key and chooses
// the model, so no model is ever named here. The call carries AI_REQUEST_TIMEOUT_MS as its time limit (longer than
// the function's own limit on the provider, so that the function's time-out text reaches the writer).
// Every failure is a text for the writer: the function's own "error" text when it sent one, unchanged.
#pragma once

#include "engine/account/CloudSettings.hpp"
#include "engine/account/HttpTransport.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varlune::ai {

struct ChatMessage {
  std::string role;  // "system" or "user"
  std::string content;
};

struct ChatAnswer {
  bool ok = false;
  std::string content;  // the model's text (empty when the answer had none)
  nlohmann::ordered_json usage;
  std::string error;
};

class LlmProxyClient {
 public:
  using Done = std::function<void(ChatAnswer)>;
  // The account's access token, or why there is none; answered on the loop.
  using TokenDone = std::function<void(std::optional<std::string> token)>;
  using TokenSource = std::function<void(TokenDone)>;

  LlmProxyClient(const account::CloudSettings& settings, account::HttpTransport& http, TokenSource token);

  // The "llm-proxy" call: "Supabase not configured" and "Not authenticated" fail before any request.
  void invoke(const std::vector<ChatMessage>& messages, double temperature, int maxTokens, Done done);
  // The system prompt (when not empty) and the user text, with the chat options.
  void chat(const std::string& systemPrompt, const std::string& userText, double temperature, int maxTokens,
            Done done);

 private:
  void post(const std::string& token, const std::string& body, Done done);

  const account::CloudSettings& settings_;
  account::HttpTransport& http_;
  TokenSource token_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The failure text of an answer that is not a success (exposed for the tests).
std::string failureText(const account::HttpResponse& response);

}  // namespace varlune::ai
