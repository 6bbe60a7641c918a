// What an area's registration receives: the loop its services run on, the sink for its events, the data folder,
// and a place to keep the services it creates alive for as long as the engine runs.
#pragma once

#include "engine/common/EventSink.hpp"
#include "engine/common/Scheduler.hpp"

#include <filesystem>
#include <memory>
#include <vector>

namespace varlune::bridge {

class EngineContext {
 public:
  EngineContext(Scheduler& scheduler, EventSink& events, std::filesystem::path dataFolder)
      : scheduler(scheduler), events(events), dataFolder(std::move(dataFolder)) {}
  ~EngineContext() {
    // Later services may use earlier ones: stop them in reverse order of creation.
    while (!services_.empty()) services_.pop_back();
  }
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // Keeps a service until the engine stops and returns it; handlers capture the reference.
  template <typename Service>
  Service& keep(std::unique_ptr<Service> service) {
    Service& kept = *service;
    services_.push_back(std::unique_ptr<void, void (*)(void*)>(
        service.release(), [](void* pointer) { delete static_cast<Service*>(pointer); }));
    return kept;
  }

  Scheduler& scheduler;
  EventSink& events;
  const std::filesystem::path dataFolder;

 private:
  std::vector<std::unique_ptr<void, void (*)(void*)>> services_;
};

}  // namespace varlune::bridge
