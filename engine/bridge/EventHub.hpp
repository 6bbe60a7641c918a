// Fans engine events out to every connected transport: the desktop view, and each server-sent-event stream of
// `varlune-cli serve`. Services emit on the loop thread; transports subscribe and unsubscribe from any thread.
// Every event is held to the data type the bridge contract gives it: a mismatch is logged, and in checking mode
// (the tests) it throws, so the service's caller fails with the difference.
#pragma once

#include "engine/common/EventSink.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace varlune::bridge {

class EventHub final : public EventSink {
 public:
  using Listener = std::function<void(std::string_view event, const nlohmann::ordered_json& data)>;
  using Subscription = std::uint64_t;

  void emit(std::string_view event, const nlohmann::ordered_json& data) override;

  Subscription subscribe(Listener listener);
  void unsubscribe(Subscription subscription);
  void setChecking(bool checking) { checking_ = checking; }

 private:
  std::mutex mutex_;
  std::map<Subscription, Listener> listeners_;
  Subscription next_ = 1;
  bool checking_ = false;
};

}  // namespace varlune::bridge
