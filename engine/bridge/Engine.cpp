/*
 * Builds the engine in dependency order, tears it down in reverse, and turns calls from other
 * threads into tasks on the loop. A text call is parsed on the loop, handed to the method table,
 * and its answer turned back into text; a JSON call goes to the table directly. Start, stop and
 * the two listing methods block until their loop task has run, while calls only post and return.
 */
#include "engine/bridge/Engine.hpp"

#include "engine/bridge/RegisterMethods.hpp"
#include "engine/common/Log.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace varlune::bridge {

namespace {

// Set by the test suites: answers and events that differ from the bridge contract fail instead of being logged.
constexpr const char* kCheckContractVariable = "VARLUNE_CHECK_BRIDGE_CONTRACT";

// Only the exact value "1" turns checking on; unset, "0" or "true" leave it off.
bool checkingContract() {
  const char* value = std::getenv(kCheckContractVariable);
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

Engine::Engine(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)), loop_(std::make_unique<EventLoop>()) {
  // Set before the services exist, so events they emit while starting are already checked.
  methods_.setChecking(checkingContract());
  events_.setChecking(checkingContract());
  std::error_code error;
  std::filesystem::create_directories(dataFolder_, error);
  // A failure here is logged and startup goes on.
  if (error) log::error("[Engine]", "Could not create the data folder " + dataFolder_.string() + ":", error.message());
  // Waiting means all methods are registered when the constructor returns, and the table can be
  // read below from this thread.
  loop_->runAndWait([this] {
    services_ = std::make_unique<app::AppServices>(dataFolder_, *loop_, events_);
    context_ = std::make_unique<EngineContext>(*loop_, events_, dataFolder_);
    registerMethods(methods_, *context_, *services_);
  });
  for (const auto& missing : methods_.unregistered()) {
    log::error("[Engine]", "The bridge contract describes " + missing + ", which no area registers");
  }
  log::info("[Engine]", "Started with data folder " + dataFolder_.string());
}

Engine::~Engine() {
  loop_->runAndWait([this] {
    // Registration gave the context's kept services access to services_, so they go first.
    context_.reset();
    services_.reset();
  });
  // Posted calls use methods_, which as the last member would be destroyed before loop_; ending
  // the loop here prevents that.
  loop_.reset();
}

void Engine::call(std::string request, SendText send) {
  loop_->post([this, request = std::move(request), send = std::move(send)] {
    Json parsed = Json::parse(request, nullptr, /*allow_exceptions=*/false);
    // Methods may answer after this task has ended (a cloud call, work on a worker thread), so the answer owns send.
    auto answerText = [send](Json answer) { send(answer.dump(-1, ' ', false, Json::error_handler_t::replace)); };
    if (parsed.is_discarded()) {
      answerText(Json{{"id", nullptr}, {"error", {{"code", kInvalidParams}, {"message", "a call must be JSON"}}}});
      return;
    }
    methods_.dispatch(parsed, answerText);
  });
}

void Engine::call(Json request, Responder::Send send) {
  loop_->post([this, request = std::move(request), send = std::move(send)] { methods_.dispatch(request, send); });
}

std::vector<std::string> Engine::methodNames() {
  std::vector<std::string> names;
  loop_->runAndWait([&] { names = methods_.names(); });
  return names;
}

Json Engine::describeMethods() {
  Json description;
  loop_->runAndWait([&] { description = methods_.describe(); });
  return description;
}

}  // namespace varlune::bridge
