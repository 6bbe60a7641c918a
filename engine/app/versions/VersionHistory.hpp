// Version history of the scripts: the writer's snapshots, restore, rename and delete, the automatic versions of the
// active script and the thinning after them. Every change of a script's list is announced with the whole list
// ("versions.changed"), so the history panel and its badge stay current whoever made the change.
//
// Restore, in this order: the version is read and checked (a version whose content cannot be decoded or read is
// refused before anything is written); the current stored text is kept as a backup version "Autosave" (a text that
// cannot be read is kept byte for byte); only when that backup is on disk is the script's text replaced, through the save road, so its derived records and notes
// follow. A failed backup leaves the script exactly as it was. The interface hands over its waiting edit first.
#pragma once

#include "engine/app/ScriptEdits.hpp"
#include "engine/app/ScriptSaveRoad.hpp"
#include "engine/app/versions/AutoVersioning.hpp"
#include "engine/app/versions/VersionRecords.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/store/StoreServices.hpp"

#include <optional>
#include <string>

namespace varlune::app::versions {

class VersionHistory {
 public:
  static constexpr const char* kChangedEvent = "versions.changed";

  VersionHistory(store::StoreServices& store, ScriptSaveRoad& saveRoad, ScriptEdits& edits, Scheduler& scheduler,
                 EventSink& events);
  ~VersionHistory();
  VersionHistory(const VersionHistory&) = delete;
  VersionHistory& operator=(const VersionHistory&) = delete;

  // The script's versions without contents, newest first.
  Result<Json> list(const std::string& scriptId);
  // Activation: closes the automatic versioning of the script followed so far, starts it for this one (userId, or
  // "unknown" without one, signs its automatic versions) and answers the script's list.
  Result<Json> track(const std::string& scriptId, const std::optional<std::string>& userId);
  // A version of the stored text made by the writer; a blank title gives "Version {n}". Answers the version.
  Result<Json> createSnapshot(const std::string& scriptId, const std::optional<std::string>& title,
                              const std::optional<std::string>& userId);
  // Keeps a text the store does not hold (an editor's save built on text that a pull has replaced since) as a version
  // with that title. Answers the version.
  Result<Json> keepText(const std::string& scriptId, const std::string& content, const std::string& title,
                        const std::optional<std::string>& userId);
  // Before a pull replaces the script's stored text: keeps that text as an automatic version titled `title`, unless
  // the newest version already holds it. Answers the version, or nothing when none was needed.
  Result<std::optional<Json>> keepBeforeReplace(const std::string& scriptId, const std::string& title);
  // Answers {version, content, cursorPosition, backup}: the restored version, its text and caret, and the backup
  // version (null when the script had no text to keep).
  Result<Json> restore(const std::string& scriptId, const std::string& versionId,
                       const std::optional<std::string>& userId);
  Result<bool> rename(const std::string& id, const std::string& title);
  Result<bool> remove(const std::string& id);

  // Called by the save road after each durable content save.
  void onContentSaved(const std::string& scriptId, const std::string& content);

  VersionRecords& records() { return records_; }

 private:
  Result<Json> makeVersion(const std::string& scriptId, const std::string& content,
                           const std::optional<std::string>& title, bool isAutoSave, const std::string& createdBy,
                           bool isNamed = false);
  Result<Json> makeAutoVersion(const std::string& scriptId, const std::string& title);
  // The backup before a restore: a version of the script's current text, or of its stored form as it is when that
  // text cannot be read.
  Result<Json> keepCurrentText(const std::string& scriptId, const Json& script, const std::string& createdBy);
  void thin(const std::string& scriptId);
  void announce(const std::string& scriptId);

  store::StoreServices& store_;
  VersionRecords records_;
  ScriptSaveRoad& saveRoad_;
  ScriptEdits& edits_;
  Scheduler& scheduler_;
  EventSink& events_;
  AutoVersioning automatic_;
  std::string createdBy_;
  Scheduler::TimerId thinning_ = 0;
};

}  // namespace varlune::app::versions
