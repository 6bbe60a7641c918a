// Everything the local data store offers the rest of the engine, built over one open database: the generic record
// operations, the per-collection accessors, the project, script and trash services, the content manager and the
// key-value store. Owned by the engine for the life of the open database.
#pragma once

#include "engine/common/Scheduler.hpp"
#include "engine/store/ChangeRecorder.hpp"
#include "engine/store/ContentManager.hpp"
#include "engine/store/Database.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/store/ProjectRecords.hpp"
#include "engine/store/RecordAccessors.hpp"
#include "engine/store/RecordStore.hpp"
#include "engine/store/ScriptRecords.hpp"
#include "engine/store/TrashRecords.hpp"

namespace varlune::store {

struct StoreServices {
  StoreServices(Database& database, ChangeRecorder& changes, const Scheduler& clock)
      : database(database),
        records(database, changes, clock),
        accessors(records),
        contents(clock),
        values(database),
        scripts(records, contents),
        projects(records, scripts, values),
        trash(records, values) {}

  Database& database;
  RecordStore records;
  RecordAccessors accessors;
  ContentManager contents;
  KeyValueStore values;
  ScriptRecords scripts;
  ProjectRecords projects;
  TrashRecords trash;
};

}  // namespace varlune::store
