// The trash as the trash view reads and empties it, each in one pass over the database:
//   loadTrash  - the user's trashed projects with all their scripts, and the trashed scripts whose project is not
//                among them (named after their project, or "Deleted Project" when its record is gone), read in one
//                snapshot without any script's content;
//   emptyTrash - deletes for good the given trashed projects (with all their scripts) and trashed scripts, with every
//                record that depends on them, in one transaction: all of it is gone or none of it.
// A project or script that is no longer in the trash when emptyTrash runs (restored meanwhile, here or by a pull)
// is left alone: emptying removes only what is still in the trash.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/store/RecordStore.hpp"

#include <string>
#include <vector>

namespace varlune::store {

struct EmptiedTrash {
  std::size_t projects = 0;
  std::size_t scripts = 0;
};

class TrashRecords {
 public:
  TrashRecords(RecordStore& records, KeyValueStore& values) : records_(records), values_(values) {}

  // {trashedProjects: [{id, name, isPrivate, deletedAt, scripts: [{id, title, projectId, deletedAt}]}],
  //  trashedScripts: [{id, title, projectId, projectName, deletedAt}]}; deletedAt is 0 when missing. The
  // anonymous user sees the trash of every project in the store (as it sees every project), an account its own.
  Result<Json> loadTrash(const std::string& userId);
  Result<EmptiedTrash> emptyTrash(const std::vector<std::string>& projectIds, const std::vector<std::string>& scriptIds);

 private:
  RecordStore& records_;
  KeyValueStore& values_;
};

}  // namespace varlune::store
