// Whose queued changes are whose. The server keeps every record under the account that owns it (a project under its
// userId, a script under its project's owner, everything else under its script's), and refuses a record pushed by
// any other account. So a change goes up only under the account that owns the record, whoever typed it: the
// anonymous writer's edit to a signed-out account's script waits for that account, and only changes to records the
// anonymous writer owns (or whose owner this device no longer knows) go to the account signing in.
#pragma once

#include "engine/store/Database.hpp"

#include <string>

namespace varlune::app {

// Inside the hand-over's transaction, after the anonymous projects moved to accountId: sets each queued change's
// account to its record's owner, and gives the anonymous writer's remaining changes to accountId. Returns how many
// changes were given to another account than the one they carried. Throws when the store cannot be read.
std::size_t settleQueuedOwners(store::Database& database, store::Writer& writer, const std::string& anonymousId,
                               const std::string& accountId);

}  // namespace varlune::app
