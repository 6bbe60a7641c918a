// Everything the local data store offers the rest of the engine, built over one open database: the generic record
// operations, the per-collection accessors, the project and script services, the content manager and the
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

namespace varlune::store {

struct StoreServices {
  StoreServices(Database& database, ChangeRecorder& changes, const Scheduler& clock)
      : database(database),
        records(database, changes, clock),
        accessors(records),
        contents(clock),
        values(database),
        scripts(records, contents),
        projects(records, scripts, values) {}

  Database& database;
  RecordStore records;
  RecordAccessors accessors;
  ContentManager contents;
  KeyValueStore values;
  ScriptRecords scripts;
  ProjectRecords projects;
};

}  // namespace varlune::store
