// The debounced entity calculator of the save pipeline. Every content save asks for a calculation; a request
// replaces any request that has not run yet, and the calculation runs once ENTITY_CALC_DEBOUNCE_TIME has passed
// without a new one, so a burst of saves costs one calculation and only the last request's callback hears back.
// Runs on the engine loop: requests, the timer and the callback all happen there.
#pragma once

#include "engine/analysis/entities/Entities.hpp"
#include "engine/common/Scheduler.hpp"

#include <functional>
#include <memory>
#include <string>

namespace varlune::analysis {

class EntityCalculator {
 public:
  using Callback = std::function<void(EntityLists lists)>;

  explicit EntityCalculator(Scheduler& scheduler);
  ~EntityCalculator();
  EntityCalculator(const EntityCalculator&) = delete;
  EntityCalculator& operator=(const EntityCalculator&) = delete;

  // Asks for the entities of a stored document. The callback of a request that is replaced before it runs is
  // never called; superseded (when given) is called for it instead, at once, so a caller can release what waits.
  void request(std::string storedDocument, std::string scriptId, Callback callback,
               std::function<void()> superseded = {});

  // True from a request until its result has been delivered.
  bool calculating() const;

 private:
  struct Pending;
  void run();

  Debouncer debouncer_;
  std::unique_ptr<Pending> pending_;
};

}  // namespace varlune::analysis
