// The hand-over of the anonymous writer's local data to the account that has just signed in on this device.
#pragma once

#include "engine/app/DataServices.hpp"
#include "engine/common/Result.hpp"
#include "engine/sync/ChangeQueue.hpp"

#include <cstdint>
#include <string>

namespace varlune::app {

// Gives the anonymous writer's local projects (trashed ones too) to the account that has just signed in. Projects
// of any other account never move. The queue's gathered changes are written first (queue may be null). Answers how
// many moved.
Result<int> handOverAnonymousProjects(DataServices& data, sync::ChangeQueue* queue, std::int64_t now,
                                      const std::string& anonymousId, const std::string& accountId);

}  // namespace varlune::app
