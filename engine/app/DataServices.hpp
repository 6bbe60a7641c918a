// The services that live over the open local database, built by the composition root (AppServices) once it opens:
// the root's own part over the database, which links its services to each other here, where they are built.
#pragma once

#include "engine/app/ProjectTree.hpp"
#include "engine/app/ReplacedScripts.hpp"
#include "engine/app/ScriptActivation.hpp"
#include "engine/app/ScriptEdits.hpp"
#include "engine/app/ScriptRecovery.hpp"
#include "engine/app/ScriptSaveRoad.hpp"
#include "engine/app/Workspace.hpp"
#include "engine/app/versions/VersionHistory.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/StoreServices.hpp"
#include "engine/store/backup/BackupService.hpp"

namespace varlune::app {

// The services that live over the open database, in the order they are built.
struct DataServices {
  DataServices(store::Database& database, store::ChangeRecorder& changes, Scheduler& scheduler, EventSink& events)
      : store(database, changes, scheduler),
        saveRoad(store.records, store.contents, events),
        activation(store),
        edits(store),
        tree(store),
        workspace(store, saveRoad),
        versions(store, saveRoad, edits, scheduler, events),
        backup(database, store.values, scheduler) {
    // Every stored text reaches the version history, which decides on an automatic version.
    saveRoad.setSavedListener([this](const std::string& scriptId, const std::string& content) {
      versions.onContentSaved(scriptId, content);
    });
  }

  store::StoreServices store;
  ScriptSaveRoad saveRoad;
  ScriptActivation activation;
  ScriptEdits edits;
  ProjectTree tree;
  Workspace workspace;
  versions::VersionHistory versions;
  store::backup::BackupService backup;
  ReplacedScripts replacedScripts;
  OpenedScripts openedScripts;
};

}  // namespace varlune::app
