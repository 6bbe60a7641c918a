// The engine pushes {event, data} to the interface through an EventSink: sync status, queue counts, connection
// state, records changed by a pull, progress of long work. Each transport (the desktop view, server-sent events)
// implements it; emit may be called from the loop thread only. It sits below every service so that services emit
// their own events (a finished save, sync progress) without knowing the bridge.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace varlune {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const nlohmann::ordered_json& data) = 0;
};

}  // namespace varlune
