/*
 * Turns a list of chat messages into one authenticated JSON request and its reply into a
 * ChatAnswer. chat() builds the list for invoke(), which writes the body, waits for a token and
 * hands both to post(). Settings and transport are held by reference and must outlive the client.
 * Both asynchronous steps watch alive_, so after the client is destroyed a late token or reply is
 * dropped and the caller's callback is not run.
 */
#include "engine/ai/LlmProxyClient.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

namespace varlune::ai {
namespace {

constexpr const char* kPrefix = "[LLMProxy]";
constexpr const char* kFunctionPath = "/functions/v1/llm-proxy";

// A template because failureText passes plain json and post() passes ordered_json. The type checks
// come first since get<std::string>() throws on a non-string; a discarded parse result is no
// object and gives nullopt.
template <typename JsonType>
std::optional<std::string> errorField(const JsonType& body) {
  if (body.is_object() && body.contains("error") && body["error"].is_string()) {
    return body["error"].template get<std::string>();
  }
  return std::nullopt;
}

}  // namespace

// Tries the most specific cause first: time-out, transport failure text, the body's error field,
// then the bare status. An HTML page sent with status 502 fails to parse without throwing and
// yields "Edge Function returned a non-2xx status code (502)".
std::string failureText(const account::HttpResponse& response) {
  if (!response.answered) {
    return response.timedOut ? std::string("AI request timed out") : response.failure.empty()
                                                                         ? std::string("Failed to call AI service")
                                                                         : response.failure;
  }
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (auto error = errorField(body)) return *error;
  return "Edge Function returned a non-2xx status code (" + std::to_string(response.status) + ")";
}

LlmProxyClient::LlmProxyClient(const account::CloudSettings& settings, account::HttpTransport& http,
                               TokenSource token)
    : settings_(settings), http_(http), token_(std::move(token)) {
  log::info("[AI]", "Client initialized (using secure Edge Function)");
}

void LlmProxyClient::invoke(const std::vector<ChatMessage>& messages, double temperature, int maxTokens, Done done) {
  if (!settings_.configured()) return done(ChatAnswer{false, {}, {}, "Supabase not configured"});
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ChatMessage& message : messages) list.push_back({{"role", message.role}, {"content", message.content}});
  const nlohmann::ordered_json body{{"messages", std::move(list)}, {"temperature", temperature}, {"maxTokens", maxTokens}};
  // The replace handler swaps invalid UTF-8 for U+FFFD; the default handler would throw on a
  // broken byte in the user's text.
  std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::weak_ptr<bool> alive = alive_;
  // The body is captured as finished text because the token may arrive after the caller's messages
  // are gone. The alive check must precede post(), which uses this.
  token_([this, alive, text = std::move(text), done = std::move(done)](std::optional<std::string> token) mutable {
    if (!alive.lock()) return;
    if (!token || token->empty()) return done(ChatAnswer{false, {}, {}, "Not authenticated"});
    post(*token, text, std::move(done));
  });
}

void LlmProxyClient::chat(const std::string& systemPrompt, const std::string& userText, double temperature,
                          int maxTokens, Done done) {
  std::vector<ChatMessage> messages;
  if (!systemPrompt.empty()) messages.push_back({"system", systemPrompt});
  messages.push_back({"user", userText});
  invoke(messages, temperature, maxTokens, std::move(done));
}

void LlmProxyClient::post(const std::string& token, const std::string& body, Done done) {
  account::HttpRequest request;
  request.method = "POST";
  request.url = settings_.url + kFunctionPath;
  request.headers = {{"apikey", settings_.key},
                     {"Authorization", "Bearer " + token},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/json"}};
  request.body = body;
  request.timeoutMs = config::AI_REQUEST_TIMEOUT_MS;
  std::weak_ptr<bool> alive = alive_;
  http_.send(std::move(request), [alive, done = std::move(done)](account::HttpResponse response) {
    if (!alive.lock()) return;
    ChatAnswer answer;
    if (!response.answered || response.status < 200 || response.status >= 300) {
      answer.error = failureText(response);
      log::error(kPrefix, "Edge function error:", answer.error);
      return done(std::move(answer));
    }
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(response.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
      answer.error = "No response from AI service";
      log::error(kPrefix, "Exception:", answer.error);
      return done(std::move(answer));
    }
    // A 2xx status alone is not success: {"error":"quota"} gives "quota", and {} gives "AI request
    // failed".
    if (!parsed.value("success", false)) {
      answer.error = errorField(parsed).value_or("AI request failed");
      return done(std::move(answer));
    }
    answer.ok = true;
    // Missing or non-string content leaves ok true with empty text, so callers must cope with an
    // empty answer.
    if (parsed.contains("content") && parsed["content"].is_string()) answer.content = parsed["content"].get<std::string>();
    if (parsed.contains("usage")) answer.usage = parsed["usage"];
    done(std::move(answer));
  });
}

}  // namespace varlune::ai
