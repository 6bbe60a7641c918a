// The engine as the transports see it: one loop thread on which every service runs, the method table those
// services registered, and the hub their events go out through. The desktop host and `varlune-cli serve` each own
// one Engine and differ only in how calls reach `call` and how events leave the hub.
#pragma once

#include "engine/app/AppServices.hpp"
#include "engine/bridge/EngineContext.hpp"
#include "engine/bridge/EventHub.hpp"
#include "engine/bridge/MethodTable.hpp"
#include "engine/common/EventLoop.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace varlune::bridge {

class Engine {
 public:
  // Starts the loop and registers every area's methods on it. The data folder is created when missing.
  explicit Engine(std::filesystem::path dataFolder);
  ~Engine();  // stops the services on the loop, then the loop; answers not yet sent are dropped
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  using SendText = std::function<void(std::string answer)>;
  // Takes one call as JSON text from any thread, runs it on the loop and answers through send exactly once (on
  // the loop thread, possibly later). Text that is not JSON gets an "invalid_params" answer with a null id.
  void call(std::string request, SendText send);
  void call(Json request, Responder::Send send);

  EventHub& events() { return events_; }
  EventLoop& loop() { return *loop_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  // The registered method names, for diagnostics and tests.
  std::vector<std::string> methodNames();
  // Every method with its parameters and result type and every event (the bridge manifest).
  Json describeMethods();

 private:
  std::filesystem::path dataFolder_;
  EventHub events_;
  std::unique_ptr<EventLoop> loop_;
  // Created and destroyed on the loop thread: the services first, the bridge's context after them.
  std::unique_ptr<app::AppServices> services_;
  std::unique_ptr<EngineContext> context_;
  MethodTable methods_;
};

}  // namespace varlune::bridge
