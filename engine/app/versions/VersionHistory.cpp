/*
 * Keeps, lists, restores and thins the versions of scripts, and connects the automatic tracker to
 * the store. Saved content reaches the tracker through onContentSaved, and when the tracker
 * decides on a version it calls back into makeAutoVersion, which stores it, announces the new list
 * and schedules thinning. Snapshots and restores store their versions directly and then reset the
 * tracker's base, so that later edits are measured from the text the writer now has. Changes to
 * the list are announced with the complete list.
 */
#include "engine/app/versions/VersionHistory.hpp"

#include "engine/app/versions/DocumentWords.hpp"
#include "engine/app/versions/VersionThinning.hpp"
#include "engine/app/versions/VersionTitles.hpp"
#include "engine/common/Log.hpp"
#include "engine/common/Text.hpp"
#include "engine/document/EditorForm.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/store/ContentEncoding.hpp"

#include <fmt/format.h>

namespace varlune::app::versions {
namespace {

using store::Collection;

constexpr const char* kPrefix = "[Version Service]";
constexpr const char* kUnknownUser = "unknown";

Json arrayOf(std::vector<Json> records) {
  Json out = Json::array();
  for (auto& record : records) out.push_back(std::move(record));
  return out;
}

// A missing and an empty user id are treated alike, so a version always has a creator to show.
std::string creatorOf(const std::optional<std::string>& userId) {
  return userId && !userId->empty() ? *userId : kUnknownUser;
}

}  // namespace

VersionHistory::VersionHistory(store::StoreServices& store, ScriptSaveRoad& saveRoad, ScriptEdits& edits,
                               Scheduler& scheduler, EventSink& events)
    : store_(store),
      records_(store.records),
      saveRoad_(saveRoad),
      edits_(edits),
      scheduler_(scheduler),
      events_(events),
      automatic_(scheduler, [this](const std::string& scriptId, const std::string& title) {
        return makeAutoVersion(scriptId, title);
      }),
      createdBy_(kUnknownUser) {}

// The scheduled thinning captures this and must not run after destruction.
VersionHistory::~VersionHistory() {
  if (thinning_ != 0) scheduler_.cancel(thinning_);
}

Result<Json> VersionHistory::list(const std::string& scriptId) {
  auto versions = records_.loadVersions(scriptId);
  if (!versions) return Result<Json>::failure(versions.error());
  return arrayOf(std::move(versions).value());
}

Result<Json> VersionHistory::track(const std::string& scriptId, const std::optional<std::string>& userId) {
  // Closing comes first because it may still make a version of the previous script, and
  // makeAutoVersion credits that to createdBy_; setting the new user earlier would put the wrong
  // name on it. It also happens when the new script then turns out not to exist.
  automatic_.close();
  createdBy_ = creatorOf(userId);
  auto versions = list(scriptId);
  if (!versions) return versions;
  auto exists = store_.database.get(Collection::Scripts, scriptId);
  if (!exists || !exists.value()) return Result<Json>::failure("Script not found");
  // A stored text that cannot be decoded is followed as a script without text: its list is still shown.
  const auto script = store_.scripts.loadScriptRecord(scriptId);
  const std::string content = script ? script->value("content", std::string()) : std::string();

  TrackingStart facts;
  facts.hasContent = !content.empty();
  facts.contentWords = static_cast<std::int64_t>(documentWordCount(content));
  // This local hides the method of the same name, which is why the method is called through this
  // further down.
  const Json& list = versions.value();
  // The list is taken to be newest first, so its front supplies the base for the tracker. An empty
  // list leaves lastVersionAt unset, which the tracker reads as a script without versions.
  if (!list.empty()) {
    facts.lastVersionAt = list.front().value("createdAt", std::int64_t{0});
    facts.lastVersionWords = list.front().value("wordCount", std::int64_t{0});
  }
  const std::string today = utcDate(scheduler_.nowMs());
  for (const auto& version : list) {
    // Both sides are UTC dates, matching the date the tracker compares in start; local dates would
    // disagree with it around midnight.
    if (utcDate(version.value("createdAt", std::int64_t{0})) == today) facts.hasVersionToday = true;
  }
  const std::size_t before = list.size();
  automatic_.start(scriptId, facts);
  // The first-of-day check may have added a version.
  auto now = this->list(scriptId);
  if (now && now.value().size() != before) announce(scriptId);
  return now;
}

// The common path for versions of readable text. Words are counted from the content passed in,
// while scenes, characters and the caret are taken from what the store holds for the script at
// this moment. A failed count stops the version, but a missing caret is simply left out.
Result<Json> VersionHistory::makeVersion(const std::string& scriptId, const std::string& content,
                                         const std::optional<std::string>& title, bool isAutoSave,
                                         const std::string& createdBy, bool isNamed) {
  VersionDetails details;
  details.title = title;
  details.createdBy = createdBy;
  details.isAutoSave = isAutoSave;
  details.isNamed = isNamed;
  details.wordCount = static_cast<std::int64_t>(documentWordCount(content));
  // Only the ids are fetched, because nothing but the number of records is needed.
  auto scenes = store_.database.findFields(Collection::Scenes, {"id"}, store::Filter{"scriptId", scriptId});
  auto characters = store_.database.findFields(Collection::Characters, {"id"}, store::Filter{"scriptId", scriptId});
  if (!scenes || !characters) return Result<Json>::failure(!scenes ? scenes.error() : characters.error());
  details.sceneCount = static_cast<std::int64_t>(scenes.value().size());
  details.characterCount = static_cast<std::int64_t>(characters.value().size());
  auto script = store_.database.get(Collection::Scripts, scriptId);
  if (script && script.value() && (*script.value()).contains("cursorPosition") &&
      (*script.value())["cursorPosition"].is_string()) {
    details.cursorPosition = (*script.value())["cursorPosition"].get<std::string>();
  }
  return records_.createScriptVersion(scriptId, content, details);
}

// Backs up the text a restore is about to replace. It works on the raw database record, so it
// decompresses the text itself; readable text becomes an ordinary version with its counts, and
// anything else is stored in its raw form with its compression flag.
Result<Json> VersionHistory::keepCurrentText(const std::string& scriptId, const Json& script,
                                             const std::string& createdBy) {
  const std::string stored = script.value("content", std::string());
  const bool compressed = script.value("isCompressed", false);
  std::optional<std::string> text = stored;
  if (compressed) {
    auto decoded = store::decompressContent(stored);
    // Decoding to an empty text is treated as a failure, so the stored bytes are kept instead of
    // an empty version.
    text = decoded && !decoded->text.empty() ? std::optional<std::string>(std::move(decoded->text)) : std::nullopt;
  }
  if (text && document::readDocument(*text)) {
    return makeVersion(scriptId, *text, std::string(kAutosaveTitle), false, createdBy);
  }
  // A text that cannot be read is kept exactly as it is stored, so that replacing it loses nothing.
  store::EncodedContent raw;
  raw.stored = stored;
  raw.isCompressed = compressed;
  // A record without an original size falls back to the length of the stored text.
  raw.stats.originalSize = script.value("originalSize", stored.size());
  VersionDetails details;
  details.title = kAutosaveTitle;
  details.createdBy = createdBy;
  return records_.keepStoredForm(scriptId, raw, details);
}

// Called by the tracker's timers, by its direct checks and by keepBeforeReplace. The version is
// credited to createdBy_, the user given when tracking last began.
Result<Json> VersionHistory::makeAutoVersion(const std::string& scriptId, const std::string& title) {
  const auto script = store_.scripts.loadScriptRecord(scriptId);
  const std::string content = script ? script->value("content", std::string()) : std::string();
  // Reported as a failure and not as an empty success, so the tracker does not move its base to a
  // version that was never made.
  if (content.empty()) return Result<Json>::failure("the script has no stored text");
  auto made = makeVersion(scriptId, content, title, true, createdBy_);
  if (!made) return made;
  announce(scriptId);
  // Thinning follows on the loop, after this answer.
  if (thinning_ != 0) scheduler_.cancel(thinning_);
  // One thinning waits at a time and a newer version replaces it. The script id is captured by
  // copy because the reference passed in may be gone when the callback runs.
  thinning_ = scheduler_.schedule(0, [this, scriptId] {
    thinning_ = 0;
    thin(scriptId);
  });
  return made;
}

// Makes a version at the writer's request. A title such as "  Draft 2 " is trimmed to "Draft 2"
// and marks the version as named; a blank or missing title leaves it unnamed, and the title in the
// created record is then the one that gets logged.
Result<Json> VersionHistory::createSnapshot(const std::string& scriptId, const std::optional<std::string>& title,
                                            const std::optional<std::string>& userId) {
  const auto script = store_.scripts.loadScriptRecord(scriptId);
  const std::string content = script ? script->value("content", std::string()) : std::string();
  // Both a script that could not be loaded and one without text end here; only the returned
  // message tells them apart.
  if (content.empty()) {
    log::error(kPrefix, "Cannot create snapshot: no active script or content");
    return Result<Json>::failure(script ? "Cannot create snapshot of empty script" : "Script not found");
  }
  std::optional<std::string> name;
  if (title && !text::isBlank(*title)) name = text::trim(*title);
  auto made = makeVersion(scriptId, content, name, false, creatorOf(userId), name.has_value());
  if (!made) return made;
  log::info(kPrefix, "Created snapshot: " + made.value()["title"].get<std::string>());
  // The snapshot is now the newest version: later changes are measured from it.
  automatic_.measureFrom(scriptId, made.value()["createdAt"].get<std::int64_t>(),
                         made.value()["wordCount"].get<std::int64_t>());
  announce(scriptId);
  return made;
}

// Unlike a snapshot, this leaves the tracker's base where it was, because the text kept is not the
// one the script now holds.
Result<Json> VersionHistory::keepText(const std::string& scriptId, const std::string& content,
                                      const std::string& title, const std::optional<std::string>& userId) {
  // A text the store no longer holds exists nowhere else: thinning must never take it.
  auto made = makeVersion(scriptId, content, title, false, creatorOf(userId), true);
  if (!made) return made;
  log::info(kPrefix, "Kept a text the store no longer holds: " + title);
  announce(scriptId);
  return made;
}

// Has three outcomes: an empty optional when there is nothing to keep, the new version, or a
// failure. A caller must not take the empty optional for an error.
Result<std::optional<Json>> VersionHistory::keepBeforeReplace(const std::string& scriptId, const std::string& title) {
  using Answer = Result<std::optional<Json>>;
  const auto script = store_.scripts.loadScriptRecord(scriptId);
  const std::string content = script ? script->value("content", std::string()) : std::string();
  if (content.empty()) return Answer(std::nullopt);
  auto versions = records_.loadVersions(scriptId);
  if (!versions) return Answer::failure(versions.error());
  // Only the newest version is compared. If the versions are A and then B and the current text is
  // A again, a new version is still made. If the newest one cannot be loaded, the text is kept as
  // well, since a duplicate costs less than a loss.
  if (!versions.value().empty()) {
    auto newest = records_.loadVersion(versions.value().front().value("id", std::string()));
    if (newest && newest.value() && newest.value()->value("content", std::string()) == content) {
      return Answer(std::nullopt);
    }
  }
  auto made = makeAutoVersion(scriptId, title);
  if (!made) return Answer::failure(made.error());
  log::info(kPrefix, "Kept the text a sync replaces: " + scriptId);
  return Answer(std::optional<Json>(std::move(made).value()));
}

// The order protects the current text: everything that can be checked is checked before the first
// write, then the backup is stored, and only then is the text replaced. The caret, the tracker's
// base and the announcement follow once the new text is saved.
Result<Json> VersionHistory::restore(const std::string& scriptId, const std::string& versionId,
                                     const std::optional<std::string>& userId) {
  auto fail = [](const std::string& cause) {
    log::error(kPrefix, "Error restoring version:", cause);
    return Result<Json>::failure(cause);
  };
  auto loaded = records_.loadVersion(versionId);
  if (!loaded) return fail(loaded.error());
  // A version that belongs to another script gets the same answer as one that does not exist, so a
  // mixed-up id cannot bring foreign text into this script.
  if (!loaded.value() || loaded.value()->value("scriptId", std::string()) != scriptId) {
    log::error(kPrefix, "Version not found:", versionId);
    return Result<Json>::failure("Version not found");
  }
  Json version = std::move(*loaded.value());
  const std::string content = version.value("content", std::string());
  // What the editor is handed: the version's text in the editor's form (the stored text is restored as it is).
  auto shown = document::editorForm(content);
  // A version the editor could not show is refused here, before anything has been written.
  if (!shown) return fail("the version's document cannot be read: " + shown.error());
  // The raw record is read, not the decoded script, so that a current text which cannot be decoded
  // can still be backed up.
  auto stored = store_.database.get(Collection::Scripts, scriptId);
  if (!stored) return fail(stored.error());
  if (!stored.value()) return fail("Script not found");

  Json backup = nullptr;
  // A script without stored text has nothing to lose, so the backup stays null in the answer.
  if (!stored.value()->value("content", std::string()).empty()) {
    log::info(kPrefix, "Creating backup before restore...");
    auto made = keepCurrentText(scriptId, *stored.value(), creatorOf(userId));
    // Without a stored backup the restore stops, and the current text is still in place.
    if (!made) return fail("the backup of the current text could not be stored: " + made.error());
    backup = std::move(made).value();
  }
  auto saved = saveRoad_.saveContent(scriptId, content);
  if (!saved) {
    // The backup was stored even though the restore failed, so the list has changed and must be
    // announced.
    if (!backup.is_null()) announce(scriptId);
    return fail(saved.error());
  }
  const Json cursor = version.contains("cursorPosition") && version["cursorPosition"].is_string()
                          ? version["cursorPosition"]
                          : Json(nullptr);
  if (cursor.is_string()) {
    // The text is already restored at this point, so a caret that cannot be stored is logged and
    // does not turn the restore into a failure.
    if (auto placed = edits_.saveCursor(scriptId, cursor.get<std::string>()); !placed) {
      log::error(kPrefix, "Error restoring version:", "the caret could not be stored: " + placed.error());
    }
  }
  // The text now equals the version: the next saves are measured from it, not from the backup.
  automatic_.measureFrom(scriptId, scheduler_.nowMs(), static_cast<std::int64_t>(documentWordCount(content)));
  const std::string title = version.value("title", std::string());
  log::info(kPrefix, "Restored to version: " + title);
  // The answer carries the text separately in the editor's form, so the stored form is taken out
  // of the version's details.
  version.erase("content");
  announce(scriptId);
  return Json{{"version", std::move(version)}, {"content", std::move(shown).value()}, {"cursorPosition", cursor},
              {"backup", backup}};
}

// Refuses a blank name and trims the rest. A false answer from the store is passed on without an
// announcement.
Result<bool> VersionHistory::rename(const std::string& id, const std::string& newTitle) {
  if (text::isBlank(newTitle)) return Result<bool>::failure("A version needs a name");
  const std::string title = text::trim(newTitle);
  // Read only to learn which script's list to announce; if the read fails, the rename still goes
  // ahead without an event.
  auto version = store_.database.get(Collection::ScriptVersions, id);
  auto renamed = records_.updateVersionTitle(id, title);
  if (!renamed) {
    log::error(kPrefix, "Error renaming version:", renamed.error());
    return renamed;
  }
  if (renamed.value()) {
    log::info(kPrefix, fmt::format("Renamed version: {} to \"{}\"", id, title));
    if (version && version.value()) announce((*version.value())["scriptId"].get<std::string>());
  }
  return renamed;
}

Result<bool> VersionHistory::remove(const std::string& id) {
  // Must be read before the deletion, because afterwards the record can no longer say which script
  // it belonged to.
  auto version = store_.database.get(Collection::ScriptVersions, id);
  auto removed = records_.deleteVersionRecord(id);
  if (!removed) {
    log::error(kPrefix, "Error deleting version:", removed.error());
    return removed;
  }
  if (removed.value()) {
    log::info(kPrefix, "Deleted version: " + id);
    if (version && version.value()) announce((*version.value())["scriptId"].get<std::string>());
  }
  return removed;
}

void VersionHistory::onContentSaved(const std::string& scriptId, const std::string& content) {
  // The tracker would ignore another script anyway; checking here first avoids parsing the whole
  // document just to count words nobody uses.
  if (automatic_.tracked() != scriptId) return;
  automatic_.onContentSaved(scriptId, static_cast<std::int64_t>(documentWordCount(content)));
}

// Gives the age and the named mark of each version to versionsToThin and removes the ids it
// returns. Errors are only logged, because this runs from a timer with no caller to answer.
void VersionHistory::thin(const std::string& scriptId) {
  auto versions = records_.loadVersions(scriptId);
  if (!versions) {
    log::error(kPrefix, "Error pruning versions:", versions.error());
    return;
  }
  std::vector<VersionAge> ages;
  for (const auto& version : versions.value()) {
    const auto mark = version.find("isNamed");
    // The stored mark is passed on only if it is a boolean. Otherwise isNamedVersion receives no
    // mark and has the title and version number to go by.
    const bool named = isNamedVersion(
        mark != version.end() && mark->is_boolean() ? std::optional<bool>(mark->get<bool>()) : std::nullopt,
        version.value("title", std::string()), version.value("versionNumber", std::int64_t{0}));
    ages.push_back({version["id"].get<std::string>(), version.value("createdAt", std::int64_t{0}), named});
  }
  const std::vector<std::string> doomed = versionsToThin(ages, scheduler_.nowMs());
  if (doomed.empty()) return;
  log::info(kPrefix, fmt::format("Pruning {} old versions for script {}", doomed.size(), scriptId));
  auto removed = records_.removeLocally(doomed);
  if (!removed) {
    log::error(kPrefix, "Error pruning versions:", removed.error());
    return;
  }
  announce(scriptId);
}

// Reads the list afresh so that listeners get its state after the change. If it cannot be read, no
// event is sent, as an empty list would look like a script without versions.
void VersionHistory::announce(const std::string& scriptId) {
  auto versions = list(scriptId);
  if (!versions) return;
  events_.emit(kChangedEvent, Json{{"scriptId", scriptId}, {"versions", std::move(versions).value()}});
}

}  // namespace varlune::app::versions
