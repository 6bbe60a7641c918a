/*
 * Answers chat requests from signed-in callers, either from a configured language-model provider
 * or, when no address is set, from the scripted model. A request passes the gateway's key check,
 * the token check and the session check before its body is read and validated. Both sources then
 * end in the same JSON shape, and every refusal goes out through one helper. Nothing is kept
 * between requests; the settings, gateway and database come from the shared Services object.
 */
#include "cloud/standin/LlmProxy.hpp"

#include <chrono>
#include <thread>

#include "cloud/standin/Replies.hpp"
#include "cloud/standin/ScriptedModel.hpp"
#include "engine/common/Log.hpp"

namespace varlune::cloud {
namespace {

constexpr const char* kPrefix = "[LLMProxy]";
constexpr std::size_t kMaximumMessages = 50;
// Compared with a sum of std::string::size(), so it counts bytes: a letter that takes two bytes in
// UTF-8 counts twice.
constexpr std::size_t kMaximumPromptCharacters = 200000;
constexpr double kDefaultTemperature = 0.7;
constexpr int kDefaultMaxTokens = 2000;
constexpr int kMaximumMaxTokens = 16000;

// Returns void so that a handler can refuse and leave in one statement, "return fail(...)".
void fail(httplib::Response& response, int status, const std::string& error) {
  sendJson(response, status, {{"success", false}, {"error", error}});
}

// Holds checked values only; the defaults stand when the caller leaves a setting out.
struct ChatRequest {
  nlohmann::json messages;
  double temperature = kDefaultTemperature;
  int maxTokens = kDefaultMaxTokens;
};

// Checks the body; the error is the text answered to the caller.
Result<ChatRequest> readRequest(const std::string& body) {
  using Checked = Result<ChatRequest>;
  nlohmann::json parsed = parseObject(body);
  if (parsed.is_discarded()) return Checked::failure("Request body must be a JSON object");
  ChatRequest request;
  if (!parsed.contains("messages") || !parsed["messages"].is_array() || parsed["messages"].empty()) {
    return Checked::failure("messages must be a non-empty array");
  }
  if (parsed["messages"].size() > kMaximumMessages) return Checked::failure("Too many messages");
  // Summed over all messages, so many short ones can reach the limit as well as one long one.
  std::size_t characters = 0;
  for (const nlohmann::json& message : parsed["messages"]) {
    if (!message.is_object() || !message.contains("role") || !message["role"].is_string() ||
        !message.contains("content") || !message["content"].is_string()) {
      return Checked::failure("Each message needs a role and a text content");
    }
    std::string role = message["role"].get<std::string>();
    if (role != "system" && role != "user" && role != "assistant") {
      return Checked::failure("A message role must be system, user or assistant");
    }
    characters += message["content"].get_ref<const std::string&>().size();
    // Each message is rebuilt from its two checked fields, so anything else the caller put in it
    // does not reach the provider. The first push_back turns the null value into an array.
    request.messages.push_back({{"role", role}, {"content", message["content"]}});
  }
  if (characters > kMaximumPromptCharacters) return Checked::failure("Messages are too long");
  // An explicit null counts as absent and keeps the default. Both ends of the range, 0 and 2, are
  // allowed.
  if (parsed.contains("temperature") && !parsed["temperature"].is_null()) {
    if (!parsed["temperature"].is_number()) return Checked::failure("temperature must be a number");
    request.temperature = parsed["temperature"].get<double>();
    if (request.temperature < 0 || request.temperature > 2) return Checked::failure("temperature must be 0 to 2");
  }
  if (parsed.contains("maxTokens") && !parsed["maxTokens"].is_null()) {
    if (!parsed["maxTokens"].is_number_integer()) return Checked::failure("maxTokens must be a whole number");
    request.maxTokens = parsed["maxTokens"].get<int>();
    if (request.maxTokens < 1 || request.maxTokens > kMaximumMaxTokens) {
      return Checked::failure("maxTokens must be 1 to " + std::to_string(kMaximumMaxTokens));
    }
  }
  return request;
}

void answer(httplib::Response& response, const std::string& content, int promptTokens, int completionTokens) {
  sendJson(response, 200,
           {{"success", true},
            {"content", content},
            {"usage",
             {{"promptTokens", promptTokens},
              {"completionTokens", completionTokens},
              {"totalTokens", promptTokens + completionTokens}}}});
}

// Splits "https://host:port/path" into the part httplib connects to and the path.
bool splitUrl(const std::string& url, std::string& origin, std::string& path) {
  std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return false;
  std::size_t pathStart = url.find('/', schemeEnd + 3);
  origin = pathStart == std::string::npos ? url : url.substr(0, pathStart);
  path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  return origin.size() > schemeEnd + 3;
}

void forward(Services& services, const ChatRequest& request, httplib::Response& response) {
  const Settings& settings = services.settings;
  std::string origin;
  std::string path;
  if (!splitUrl(settings.llmUrl, origin, path)) {
    log::error(kPrefix, "The language-model address is malformed");
    return fail(response, 500, "AI service is not configured correctly");
  }
  httplib::Client client(origin);
  // Connecting gets at most 10 seconds even when a long answer may take more: a setting of 60
  // gives 10 here and 60 for reading, a setting of 5 gives 5 for both.
  client.set_connection_timeout(std::min(settings.llmTimeoutSeconds, 10), 0);
  client.set_read_timeout(settings.llmTimeoutSeconds, 0);
  client.set_write_timeout(settings.llmTimeoutSeconds, 0);
  client.enable_server_certificate_verification(true);
  // An https provider's certificate is checked against this bundle, so the file has to exist on
  // the machine that runs the program.
  client.set_ca_cert_path("/etc/ssl/certs/ca-certificates.crt");
  httplib::Headers headers;
  // With no key configured the header is left out altogether rather than sent with an empty token.
  if (!settings.llmApiKey.empty()) {
    headers.emplace("Authorization", "Bearer " + settings.llmApiKey);
  }
  nlohmann::json body = {{"model", settings.llmModel},
                         {"messages", request.messages},
                         {"temperature", request.temperature},
                         {"max_tokens", request.maxTokens}};
  httplib::Result result = client.Post(path, headers, body.dump(), "application/json");
  // An empty result means that no HTTP response arrived; a response with an error status is
  // handled further down.
  if (!result) {
    // A failed read is grouped with a connection timeout and answered 504; other transport errors,
    // such as a refused connection, become 502.
    bool timedOut = result.error() == httplib::Error::Read || result.error() == httplib::Error::ConnectionTimeout;
    log::error(kPrefix, "Provider request failed:", httplib::to_string(result.error()));
    return timedOut ? fail(response, 504, "AI provider timed out") : fail(response, 502, "AI provider unreachable");
  }
  if (result->status < 200 || result->status >= 300) {
    // The provider's own text may quote parts of the request or the key: it stays out of the answer and the log.
    log::error(kPrefix, "Provider answered with status", std::to_string(result->status));
    return fail(response, 502, "AI provider error (status " + std::to_string(result->status) + ")");
  }
  // With exceptions switched off, malformed JSON gives a discarded value. It is not an object, so
  // it falls through to the "no content" answer below.
  nlohmann::json reply = nlohmann::json::parse(result->body, nullptr, false);
  // Points into reply instead of copying the text, so reply has to stay alive and unchanged until
  // the answer is written.
  const nlohmann::json* content = nullptr;
  if (reply.is_object() && reply.contains("choices") && reply["choices"].is_array() && !reply["choices"].empty()) {
    const nlohmann::json& choice = reply["choices"][0];
    if (choice.is_object() && choice.contains("message") && choice["message"].is_object() &&
        choice["message"].contains("content") && choice["message"]["content"].is_string()) {
      content = &choice["message"]["content"];
    }
  }
  if (content == nullptr) {
    log::error(kPrefix, "Provider answer has no message content");
    return fail(response, 502, "AI provider returned no content");
  }
  // Usage figures are optional: a missing or non-integer count is reported as 0 and does not fail
  // the request.
  int promptTokens = 0;
  int completionTokens = 0;
  if (reply.contains("usage") && reply["usage"].is_object()) {
    const nlohmann::json& usage = reply["usage"];
    if (usage.contains("prompt_tokens") && usage["prompt_tokens"].is_number_integer()) {
      promptTokens = usage["prompt_tokens"].get<int>();
    }
    if (usage.contains("completion_tokens") && usage["completion_tokens"].is_number_integer()) {
      completionTokens = usage["completion_tokens"].get<int>();
    }
  }
  answer(response, content->get<std::string>(), promptTokens, completionTokens);
}

void handle(Services& services, const httplib::Request& request, httplib::Response& response) {
  TokenCheck check = services.gateway.callerOf(request);
  if (!check.valid) {
    return fail(response, 401, "Not authenticated");
  }
  // The session must still exist: a signed-out device's token no longer reaches the model.
  SqlError failure;
  // The work itself does nothing; the call is made for the session check that asCaller performs
  // first. Returning true just commits an empty transaction, and the connection is not held while
  // the model answers.
  Database::CallOutcome outcome =
      services.database.asCaller(check.caller, [](Connection&) { return true; }, failure);
  if (outcome == Database::CallOutcome::SessionEnded) return fail(response, 401, "Not authenticated");
  if (outcome == Database::CallOutcome::Failed) {
    log::error(kPrefix, "Database failure:", failure.message);
    return fail(response, 503, "Service unavailable");
  }
  // Read after the identity checks, so a caller who is not signed in gets 401 whatever the body
  // holds.
  Result<ChatRequest> chat = readRequest(request.body);
  if (!chat) return fail(response, 400, chat.error());

  if (services.settings.llmUrl.empty()) {
    log::info(kPrefix, "No language model configured: answering from the scripted model (for tests and demos)");
    ModelAnswer scripted = answerFromScriptedModel(chat->messages);
    // The delay blocks the thread that serves this request, as waiting for a real provider would.
    if (scripted.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(scripted.delayMs));
    // A scripted failure takes the same 502 form as a provider error, so clients can be tested
    // against it.
    if (!scripted.failure.empty()) return fail(response, 502, scripted.failure);
    return answer(response, scripted.content, scripted.promptTokens, scripted.completionTokens);
  }
  forward(services, *chat, response);
}

}  // namespace

void registerFunctionRoutes(httplib::Server& server, Services& services) {
  // The handler keeps a reference to services, which therefore has to outlive the server. When
  // admit returns false it has already written the 401, so nothing more is done here.
  server.Post("/functions/v1/llm-proxy", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) handle(services, request, response);
  });
}

}  // namespace varlune::cloud
