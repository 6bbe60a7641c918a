// The record services of scripts: saving through the content encoding, loading with decoded content, favourites,
// the trash (moving in, restoring with the parent project, recreating a lost one) and deleting for good with every
// dependent record. Only saveScript throws, when the record has no id; everything else logs and reports false,
// nothing or an unsuccessful result.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/ContentManager.hpp"
#include "engine/store/RecordStore.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varlune::store {

struct RestoreOutcome {
  bool success = false;
  std::optional<std::string> restoredProjectId;   // the parent project was in the trash and came out too
  std::optional<std::string> recreatedProjectId;  // the parent project was gone and was made again
};

class ScriptRecords {
 public:
  ScriptRecords(RecordStore& records, ContentManager& contents) : records_(records), contents_(contents) {}

  // Throws std::invalid_argument("Script ID is required") without id. A non-empty content is stored through the
  // content encoding together with isCompressed, originalSize and compressedSize.
  Result<Json> saveScript(const Json& fields);
  bool updateScriptFavorite(const std::string& id, bool isFavorite);
  // The record with its content decoded; nothing when missing or unreadable.
  std::optional<Json> loadScriptRecord(const std::string& id);
  // The project's scripts not in the trash / all of them, in id order.
  std::vector<Json> loadScripts(const std::string& projectId);
  std::vector<Json> loadAllScripts(const std::string& projectId);
  bool softDeleteScript(const std::string& id);
  std::vector<Json> loadTrashedScripts();
  std::optional<Json> loadTrashedScript(const std::string& id);
  RestoreOutcome restoreScriptRecord(const std::string& id);
  // Removes the script's scenes, outlines, characters, locations, props, versions, notes and title page, then
  // the script; each removal queues a delete.
  bool removeScriptPermanently(const std::string& id);

 private:
  std::optional<Json> decoded(Json script, const char* failureMessage);
  Result<bool> removeDependents(const std::string& scriptId);

  RecordStore& records_;
  ContentManager& contents_;
};

// True while a project or script record is in the trash.
bool isTrashed(const Json& record);

}  // namespace varlune::store
