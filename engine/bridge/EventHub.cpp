/*
 * Checks each event against the contract, then hands it to the listeners on the emitting thread,
 * in order of subscription. The listener map and the id counter are shared under one mutex.
 */
#include "engine/bridge/EventHub.hpp"

#include "engine/bridge/BridgeContract.hpp"
#include "engine/common/Log.hpp"

#include <stdexcept>
#include <vector>

namespace varlune::bridge {

void EventHub::emit(std::string_view event, const nlohmann::ordered_json& data) {
  // Outside checking mode a mismatched event is still delivered; in checking mode the throw comes
  // before any listener has seen it.
  if (Status checked = bridgeContract().checkEvent(event, data); !checked) {
    log::error("[Bridge]", "An event broke the contract:", checked.error());
    if (checking_) throw std::logic_error(checked.error());
  }
  // Copy under the lock and call outside it, so a listener may unsubscribe itself or others.
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener(event, data);
}

EventHub::Subscription EventHub::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  // Ids only count up, so a removed listener's id is not given to a later one.
  const Subscription id = next_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void EventHub::unsubscribe(Subscription subscription) {
  std::lock_guard lock(mutex_);
  listeners_.erase(subscription);
}

}  // namespace varlune::bridge
