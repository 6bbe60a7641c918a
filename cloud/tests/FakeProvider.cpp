// A fake OpenAI-compatible chat-completions provider for the llm-proxy tests. It checks the bearer key, echoes what
// it received, and misbehaves on request: "provider:fail" (status 500 whose text quotes the key), "provider:garbage"
// (not JSON), "provider:empty" (no choices), "provider:slow" (answers after the proxy has given up).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cloud/tests/CloudClient.hpp"

namespace varlune::cloud::testing {

// Serves one chat-completions route on a loopback port picked by the system, and chooses its
// behaviour by the text of the last message in the request. The port becomes known only after
// binding, so it is written to portFile between binding and listening. The call then blocks until
// the server stops, returning 0 after a normal stop and 1 when binding or listening fails.
int runFakeProvider(const std::string& portFile) {
  httplib::Server server;
  std::string key = environmentValue("VARLUNE_LLM_API_KEY");
  // Capturing by reference holds because key lives in this function's frame, which outlasts the
  // blocking listen call below.
  server.Post("/v1/chat/completions", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") != "Bearer " + key) {
      response.status = 401;
      response.set_content(R"({"error":{"message":"bad key"}})", "application/json");
      return;
    }
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    std::string last = body["messages"].back()["content"];
    if (last == "provider:fail") {
      response.status = 500;
      response.set_content(nlohmann::json{{"error", {{"message", "internal failure for key " + key}}}}.dump(),
                           "application/json");
    } else if (last == "provider:garbage") {
      response.set_content("<html>gateway</html>", "text/html");
    } else if (last == "provider:empty") {
      response.set_content(R"({"choices":[]})", "application/json");
    } else if (last == "provider:slow") {
      // The proxy's time-out must be set below these four seconds; with the default of 60 the late
      // answer would arrive as a success.
      std::this_thread::sleep_for(std::chrono::seconds(4));
      response.set_content(R"({"choices":[{"message":{"content":"too late"}}]})", "application/json");
    } else {
      std::ostringstream temperature;
      // A stream prints 0.3 as "0.3", where std::to_string would give "0.300000" and break the
      // expected echo.
      temperature << body["temperature"].get<double>();
      std::string echo = "[ACTION] model=" + body["model"].get<std::string>() +
                         " max_tokens=" + std::to_string(body["max_tokens"].get<int>()) +
                         " temperature=" + temperature.str() +
                         " messages=" + std::to_string(body["messages"].size());
      response.set_content(
          nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", echo}}}}}},
                         {"usage", {{"prompt_tokens", 11}, {"completion_tokens", 7}, {"total_tokens", 18}}}}
              .dump(),
          "application/json");
    }
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::string temporary = portFile + ".part";
  std::ofstream(temporary) << port << "\n";
  // Renaming the finished file keeps a waiting reader from seeing it empty or half written.
  std::rename(temporary.c_str(), portFile.c_str());
  return server.listen_after_bind() ? 0 : 1;
}

}  // namespace varlune::cloud::testing
