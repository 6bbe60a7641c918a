/*
 * Puts local text out of harm's way through the version history for a script and the record store
 * for a note. The script functions hand over only an id and a title, never the text, so they must
 * run before the stored text is replaced. Failures are passed back, so the caller can stop before
 * replacing anything.
 */
#include "engine/app/ConflictCopies.hpp"

#include "engine/app/AppServices.hpp"
#include "engine/common/Identifier.hpp"

namespace varlune::app {

Result<std::string> keepConflictCopy(DataServices& data, const store::Json& localScript) {
  const std::string scriptId = localScript.value("id", std::string());
  if (scriptId.empty()) return Result<std::string>::failure("The conflicting script has no id");
  auto version = data.versions.createSnapshot(scriptId, std::string(kConflictCopyTitle), std::nullopt);
  if (!version) return Result<std::string>::failure(version.error());
  return version.value().value("id", std::string());
}

Result<std::string> keepNoteConflictCopy(DataServices& data, const store::Json& localNote) {
  if (!localNote.contains("scriptId")) return Result<std::string>::failure("The conflicting note has no script");
  store::Json copy = localNote;
  // These fields describe the original note's sync state; the copy goes in as a new record and
  // must not inherit it.
  for (const char* field : {"syncStatus", "localModifiedAt", "remoteModifiedAt", "_serverUpdatedAt"}) {
    copy.erase(field);
  }
  // A fresh id keeps the copy from clashing with the original, and "Fix ending" becomes "Conflict
  // copy: Fix ending".
  copy["id"] = varlune::generateRandomId("note");
  copy["content"] = std::string(kConflictCopyTitle) + ": " + localNote.value("content", std::string());
  auto inserted = data.store.records.insertRecord(store::Collection::Notes, std::move(copy));
  if (!inserted) return Result<std::string>::failure(inserted.error());
  return inserted.value().value("id", std::string());
}

Status keepReplacedText(DataServices& data, const store::Json& localScript) {
  const std::string scriptId = localScript.value("id", std::string());
  if (scriptId.empty()) return Status::failure("The replaced script has no id");
  auto kept = data.versions.keepBeforeReplace(scriptId, kReplacedBySyncTitle);
  if (!kept) return Status::failure(kept.error());
  return ok();
}

}  // namespace varlune::app
