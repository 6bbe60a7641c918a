// Start-up work that must happen exactly once, atomically, in the engine: the anonymous user's id, made on first
// use and kept ever after, and the first-run sample project for a writer who has no project outside the trash.
#pragma once

#include "engine/app/ScriptSaveRoad.hpp"
#include "engine/store/StoreServices.hpp"

#include <string>

namespace varlune::app {

using Json = nlohmann::ordered_json;

inline constexpr const char* kSampleProjectName = "Your First Project";
inline constexpr const char* kSampleScriptTitle = "Untitled Screenplay";

class Workspace {
 public:
  Workspace(store::StoreServices& store, ScriptSaveRoad& saveRoad) : store_(store), saveRoad_(saveRoad) {}

  // "user-" and 12 characters of a random UUID; the same id on every later call, also from another process.
  Result<std::string> anonymousUserId();

  // {created, projectId, scriptId}: creates the private project "Your First Project" holding the script
  // "Untitled Screenplay" with the sample screenplay (read from Fountain, stored with its derived records), all in
  // one transaction, only when the user has no project outside the trash. Two calls create it once.
  Result<Json> ensureSampleProject(const std::string& userId);

 private:
  store::StoreServices& store_;
  ScriptSaveRoad& saveRoad_;
};

}  // namespace varlune::app
