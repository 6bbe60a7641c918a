/*
 * Holds at most one waiting job and runs it when the debouncer fires. A new request takes the
 * place of the waiting one and restarts the delay through the debouncer. The job is detached from
 * the object before it is calculated, which leaves the slot free for a request made by its
 * callback.
 */
#include "engine/analysis/entities/EntityCalculator.hpp"

#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <utility>

namespace varlune::analysis {

struct EntityCalculator::Pending {
  std::string storedDocument;
  std::string scriptId;
  Callback callback;
  std::function<void()> superseded;
};

EntityCalculator::EntityCalculator(Scheduler& scheduler)
    : debouncer_(scheduler, static_cast<std::int64_t>(config::ENTITY_CALC_DEBOUNCE_TIME)) {
  log::info("[Entity Calculator]", "Entity calculator initialized");
}

// Defined here because destroying the unique_ptr needs the complete Pending type, which the header
// only declares.
EntityCalculator::~EntityCalculator() = default;

void EntityCalculator::request(std::string storedDocument, std::string scriptId, Callback callback,
                               std::function<void()> superseded) {
  std::unique_ptr<Pending> replaced = std::move(pending_);
  pending_ = std::make_unique<Pending>(
      Pending{std::move(storedDocument), std::move(scriptId), std::move(callback), std::move(superseded)});
  debouncer_.request([this] { run(); });
  // Called last, when the new job and its timer are in place, so a handler that calls request
  // again replaces the new job in the ordinary way.
  if (replaced && replaced->superseded) replaced->superseded();
}

// Follows the waiting slot, which run empties before it calculates; inside a callback this is true
// only if a further request has been made.
bool EntityCalculator::calculating() const { return pending_ != nullptr; }

void EntityCalculator::run() {
  // Taken out first: the callback may well ask for the next calculation.
  std::unique_ptr<Pending> job = std::move(pending_);
  if (!job) return;
  EntityLists lists = calculateEntities(std::string_view(job->storedDocument), job->scriptId);
  if (job->callback) job->callback(std::move(lists));
}

}  // namespace varlune::analysis
