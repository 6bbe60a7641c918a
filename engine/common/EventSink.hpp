// The engine pushes {event, data} to the interface through an EventSink: sync status, queue counts, connection
// state, records changed by a pull, progress of long work. Each transport (the desktop view, server-sent events)
// implements it; emit may be called from the loop thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace varlune::bridge {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const nlohmann::ordered_json& data) = 0;
};

}  // namespace varlune::bridge
