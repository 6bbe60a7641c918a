/*
 * Runs the store's record layer against a SQLite database file and checks schema refusals, merging
 * on save, tombstones and their purge, guarded field updates and the accessors for single
 * collections. Most writes go through RecordStore or the accessors, which stamp and queue them;
 * where a test needs exact stored values it writes through Database::write instead. Results are
 * read back with database->get, so the checks cover what was stored and not just what a call
 * returned. The recorder `changes` collects the queued changes and is cleared where a test looks
 * only at later ones. Time comes from a manual clock, so timestamps can be compared exactly.
 */
#include "engine/config/Configuration.hpp"
#include "engine/store/CleanupPass.hpp"
#include "engine/store/tests/StoreFixture.hpp"

#include <stdexcept>

namespace varlune::store {
namespace {

using testing::StoreTest;

class RecordStoreTest : public StoreTest {};

// The content is a string that holds JSON text, not a nested object, so later checks compare it
// character by character.
Json script(const std::string& id) {
  return Json{{"id", id}, {"title", "Night Shift"}, {"projectId", "project-1"}, {"content", "{\"root\":{}}"}};
}

TEST_F(RecordStoreTest, RefusesRecordsThatBreakTheSchemaWhole) {
  // `what` labels a failing case in the output; `error` is the complete expected message, compared
  // exactly.
  struct Case {
    const char* what;
    Collection collection;
    Json record;
    const char* error;
  };
  // One character over the limit of 100.
  const std::string longId(101, 'x');
  // Each record breaks a single rule and is otherwise valid, so the message can only come from the
  // rule under test. The messages share one form: the collection, the field in quotes, then the
  // problem.
  const Case cases[] = {
      {"missing required field", Collection::Scripts, {{"id", "s1"}, {"projectId", "p"}},
       "scripts: field 'title' is required"},
      {"undeclared field", Collection::Scripts, {{"id", "s1"}, {"title", "T"}, {"projectId", "p"}, {"colour", "red"}},
       "scripts: field 'colour' is not declared"},
      {"wrong type", Collection::Projects, {{"id", "p1"}, {"name", "P"}, {"isPrivate", "yes"}, {"userId", "u"}},
       "projects: field 'isPrivate' must be a boolean"},
      {"wrong type in a list", Collection::Scenes,
       {{"id", "c"}, {"number", 1}, {"title", "T"}, {"documentOrder", 0}, {"scriptId", "s"}, {"characterIds", {1}}},
       "scenes: field 'characterIds' must be a list of strings"},
      {"too long", Collection::Projects, {{"id", longId}, {"name", "P"}, {"isPrivate", true}, {"userId", "u"}},
       "projects: field 'id' is longer than 100 characters"},
      {"out of bounds", Collection::UserPreferences, {{"id", "prefs-u"}, {"userId", "u"}, {"editorFontSize", 40}},
       "user_preferences: field 'editorFontSize' must be at least 8 and at most 32"},
      {"below bounds", Collection::Scenes,
       {{"id", "c"}, {"number", 1}, {"title", "T"}, {"documentOrder", -1}, {"scriptId", "s"}},
       "scenes: field 'documentOrder' must be at least 0 and at most 99999999"},
      {"timestamp out of range", Collection::Projects,
       {{"id", "p1"}, {"name", "P"}, {"isPrivate", true}, {"userId", "u"}, {"deletedAt", 10000000000000}},
       "projects: field 'deletedAt' must be at least 0 and at most 9999999999999"},
      {"not whole", Collection::Scenes,
       {{"id", "c"}, {"number", 1}, {"title", "T"}, {"documentOrder", 1.5}, {"scriptId", "s"}},
       "scenes: field 'documentOrder' must be a whole number"},
      {"null is no value", Collection::Scripts, {{"id", "s1"}, {"title", "T"}, {"projectId", "p"}, {"deletedAt", nullptr}},
       "scripts: field 'deletedAt' must be a whole number"},
  };
  // Each case needs a string id, even where the id itself is at fault, because the lookup after
  // the refusal uses it. The record is const here, and reading a missing key from a const Json is
  // undefined.
  for (const auto& c : cases) {
    auto saved = services->records.saveRecord(c.collection, c.record);
    ASSERT_FALSE(saved.success()) << c.what;
    EXPECT_EQ(saved.error(), c.error) << c.what;
    EXPECT_FALSE(database->get(c.collection, c.record["id"].get<std::string>()).value().has_value()) << c.what;
  }
  // The queue must stay empty over all the cases: a refused save may not announce a change that
  // was never stored.
  EXPECT_TRUE(changes.items.empty());

  // Allowed values: the one schema where the caller's value reaches the store unchanged is the queue.
  const Json item{{"id", "q1"}, {"collectionName", "scripts"}, {"documentId", "s1"}, {"operation", "upsert"},
                  {"retryCount", 0}, {"createdAt", 1}};
  // The refusal of put inside the callback reaches the caller through the outcome's status, so the
  // callback needs no error handling of its own.
  const WriteOutcome refused = database->write([&](Writer& writer) { writer.put(Collection::SyncQueue, item); });
  ASSERT_FALSE(refused.status.success());
  EXPECT_EQ(refused.status.error(), "sync_queue: field 'operation' has a value that is not allowed: 'upsert'");
  EXPECT_EQ(database->count(Collection::SyncQueue).value(), 0u);

  // Lengths count characters, not bytes: 100 four-byte characters fit in a 100-character id.
  std::string wide;
  // Each of these characters takes four bytes in UTF-8 and two units in UTF-16. The id is thus 400
  // bytes or 200 units long, and it passes a limit of 100 only if whole code points are counted.
  for (int i = 0; i < 100; ++i) wide += "🎬";
  EXPECT_TRUE(services->records.saveRecord(Collection::Projects,
                                           {{"id", wide}, {"name", "P"}, {"isPrivate", true}, {"userId", "u"}})
                  .success());
  // A merge that would break the schema leaves the stored record as it was.
  ASSERT_TRUE(services->records.saveRecord(Collection::Scripts, script("s2")).success());
  // The copy includes syncStatus and localModifiedAt, so the comparison below also fails if a
  // refused merge has already stamped the record.
  const Json before = database->get(Collection::Scripts, "s2").value().value();
  EXPECT_FALSE(services->records.saveRecord(Collection::Scripts, {{"id", "s2"}, {"isFavorite", "yes"}}).success());
  EXPECT_EQ(database->get(Collection::Scripts, "s2").value().value(), before);
}

TEST_F(RecordStoreTest, SavingInsertsThenMergesAndQueuesEachWrite) {
  // The clock moves before each of the two saves, so the stamp of the merge differs from that of
  // the insert by 500 ms.
  clock.advance(1000);
  auto created = services->records.saveRecord(Collection::Scripts, script("script-a"));
  ASSERT_TRUE(created.success()) << created.error();
  EXPECT_EQ(created.value()["syncStatus"], "pending");
  EXPECT_EQ(created.value()["localModifiedAt"], clock.nowMs());

  clock.advance(500);
  // The caller passes its own syncStatus and localModifiedAt here; both must lose against the
  // values the store sets.
  auto merged = services->records.saveRecord(
      Collection::Scripts, {{"id", "script-a"}, {"cursorPosition", "{}"}, {"syncStatus", "synced"},
                            {"localModifiedAt", 5}});
  ASSERT_TRUE(merged.success()) << merged.error();
  const Json stored = database->get(Collection::Scripts, "script-a").value().value();
  EXPECT_EQ(stored["title"], "Night Shift");
  EXPECT_EQ(stored["content"], "{\"root\":{}}");
  EXPECT_EQ(stored["projectId"], "project-1");
  EXPECT_EQ(stored["cursorPosition"], "{}");
  EXPECT_EQ(stored["syncStatus"], "pending");  // whatever the caller passed
  EXPECT_EQ(stored["localModifiedAt"], clock.nowMs());

  // One entry for each save, in the order of the saves; the first is a create because no record
  // with that id existed.
  ASSERT_EQ(changes.items.size(), 2u);
  EXPECT_EQ(changes.items[0].operation, ChangeOperation::Create);
  EXPECT_EQ(changes.items[1].operation, ChangeOperation::Update);
  EXPECT_EQ(changes.items[1].data, stored);  // the whole merged record

  // A queue that fails does not fail or undo the write.
  changes.failing = true;
  EXPECT_TRUE(services->records.saveRecord(Collection::Scripts, {{"id", "script-a"}, {"title", "Day Shift"}}));
  EXPECT_EQ(database->get(Collection::Scripts, "script-a").value().value()["title"], "Day Shift");
}

TEST_F(RecordStoreTest, RemovingLeavesAnInvisibleTombstoneAndQueuesADelete) {
  ASSERT_TRUE(services->records.saveRecord(Collection::Scripts, script("script-a")));
  // Drops the entry of the save above, so that the single entry expected later can only be the
  // delete.
  changes.items.clear();
  // An unknown id is not an error: the call succeeds with false and queues nothing.
  EXPECT_FALSE(services->records.removeRecord(Collection::Scripts, "script-unknown").value());
  EXPECT_TRUE(changes.items.empty());

  EXPECT_TRUE(services->records.removeRecord(Collection::Scripts, "script-a").value());
  ASSERT_EQ(changes.items.size(), 1u);
  EXPECT_EQ(changes.items[0].operation, ChangeOperation::Delete);
  // The record as it stood, so the queue can keep whose it was.
  ASSERT_TRUE(changes.items[0].data.has_value());
  EXPECT_EQ(changes.items[0].data->value("projectId", std::string()), "project-1");
  // The tombstone is hidden from single reads and, below, from the script list, while its row
  // stays in the table until a cleanup.
  EXPECT_FALSE(database->get(Collection::Scripts, "script-a").value().has_value());
  EXPECT_TRUE(services->scripts.loadAllScripts("project-1").empty());
  EXPECT_FALSE(services->records.removeRecord(Collection::Scripts, "script-a").value());  // already gone

  // Saving the same id again makes a new record from the given fields only.
  auto again = services->records.saveRecord(Collection::Scripts,
                                            {{"id", "script-a"}, {"title", "New"}, {"projectId", "project-2"}});
  ASSERT_TRUE(again.success()) << again.error();
  EXPECT_EQ(changes.items.back().operation, ChangeOperation::Create);
  // The removed record had content. Its absence here shows that the tombstone was not used as the
  // base of a merge.
  EXPECT_FALSE(again.value().contains("content"));
}

TEST_F(RecordStoreTest, CleanupPurgesOnlyOldTombstonesOfSettledCollections) {
  ASSERT_TRUE(services->records.saveRecord(Collection::Scripts, script("script-a")));
  ASSERT_TRUE(services->records.saveRecord(Collection::Scripts, script("script-b")));
  ASSERT_TRUE(services->records.removeRecord(Collection::Scripts, "script-a").value());
  // Counts rows in plain SQL over a connection of its own, because the store's reads hide
  // tombstones and could not tell a hidden row from a purged one. If the query fails, the count
  // stays 0, which matches neither expected value.
  const auto rows = [&] {
    std::size_t n = 0;
    sqlite3* raw = nullptr;
    sqlite3_open(file().c_str(), &raw);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT count(*) FROM scripts", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) n = static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return n;
  };
  CleanupPass cleanup(*database, clock);
  cleanup.start();
  clock.advance(config::CLEANUP_RUN_EACH);  // a pass runs, but the tombstone is too young
  EXPECT_EQ(rows(), 2u);
  // The script was removed before the clock first moved, so its tombstone is now one full run
  // interval older than the minimum age.
  clock.advance(config::CLEANUP_MIN_DELETED_TIME);  // later passes purge it
  EXPECT_EQ(rows(), 1u);
  // The remaining row is the live script: age alone does not make a record eligible for the purge.
  EXPECT_TRUE(database->get(Collection::Scripts, "script-b").value().has_value());

  // A collection younger than CLEANUP_COLLECTION_AGE is left alone even with old tombstones.
  EXPECT_EQ(database->purgeTombstones(clock.nowMs(), 0, clock.nowMs()).value(), 0u);
}

TEST_F(RecordStoreTest, FieldsUpdatedInPlaceOnlyWhileTheGuardHoldsAndOnlyWithValidValues) {
  Json stored = script("s1");
  // The raw literal keeps its backslashes, so the escape for the accented letter is six characters
  // of text. An in-place update that decoded or escaped the content once more would change it and
  // fail the comparisons below.
  stored["content"] = R"({"root":{"text":"caf\u00e9 \"quoted\" 🎬 \\ end"}})";
  // Serves as the guard value below, and is too large for 32 bits, so a narrowed comparison would
  // not match.
  stored["localModifiedAt"] = 1'700'000'000'123;
  stored["syncStatus"] = "pending";
  stored["isFavorite"] = true;
  // Written directly, since saveRecord would replace localModifiedAt with the clock's time and the
  // guard could not be a known number.
  ASSERT_TRUE(database->write([&](Writer& writer) { writer.put(Collection::Scripts, stored); }).status.success());
  // Gives three answers: empty when the write failed, false when it succeeded but no record
  // matched the guard, true when the fields were changed.
  const auto update = [&](const std::string& id, const Json& fields, std::int64_t guard) {
    bool changed = false;
    const WriteOutcome outcome = database->write([&](Writer& writer) {
      changed = writer.updateFieldsIf(Collection::Scripts, id, fields, Filter{"localModifiedAt", guard});
    });
    return outcome.status.success() ? std::optional<bool>(changed) : std::nullopt;
  };
  // The first field exists in the record and the second does not, so the update has to both
  // replace and add.
  const Json synced{{"syncStatus", "synced"}, {"remoteModifiedAt", 42}};

  // A later write moved the guard: nothing changes.
  EXPECT_EQ(update("s1", synced, 1'700'000'000'122), std::optional<bool>(false));
  EXPECT_EQ(database->get(Collection::Scripts, "s1").value().value(), stored);
  // Values the schema refuses fail the write and leave the record as it was.
  EXPECT_EQ(update("s1", Json{{"syncStatus", "done"}}, 1'700'000'000'123), std::nullopt);
  EXPECT_EQ(update("s1", Json{{"colour", "red"}}, 1'700'000'000'123), std::nullopt);
  EXPECT_EQ(database->get(Collection::Scripts, "s1").value().value(), stored);
  // The guard holds: exactly the named fields change, with their types, and the rest reads back unchanged.
  EXPECT_EQ(update("s1", synced, 1'700'000'000'123), std::optional<bool>(true));
  // The comparison covers the whole record, and Json does not treat true and 1 as equal, so
  // isFavorite must come back as a boolean.
  Json expected = stored;
  expected["syncStatus"] = "synced";
  expected["remoteModifiedAt"] = 42;
  EXPECT_EQ(database->get(Collection::Scripts, "s1").value().value(), expected);
  // Neither a missing record nor a tombstone is brought back.
  EXPECT_EQ(update("s-missing", synced, 1'700'000'000'123), std::optional<bool>(false));
  ASSERT_TRUE(database->write([&](Writer& writer) { writer.remove(Collection::Scripts, "s1", 5); }).status.success());
  // The guard is the value that matched before the removal.
  EXPECT_EQ(update("s1", synced, 1'700'000'000'123), std::optional<bool>(false));
  EXPECT_FALSE(database->get(Collection::Scripts, "s1").value().has_value());
}

TEST_F(RecordStoreTest, AccessorsSortFilterAndUpdateInPlace) {
  auto& a = services->accessors;
  // A missing id is reported by an exception, unlike a schema violation, which comes back as a
  // failed result.
  EXPECT_THROW((void)a.saveScene({{"title", "x"}}), std::invalid_argument);
  try {
    (void)a.saveNote(Json::object());
    // Reached only if saveNote returned without throwing.
    FAIL();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Note ID is required");
  }
  // Saved out of order with documentOrder 30, 10 and 20, so the expected list cannot result from
  // insertion order.
  for (int order : {3, 1, 2}) {
    ASSERT_TRUE(a.saveScene({{"id", "scene-" + std::to_string(order)}, {"number", order}, {"title", "S"},
                             {"documentOrder", order * 10}, {"scriptId", "s1"}, {"color", "red"}}));
  }
  // Its documentOrder of 0 would put this scene first if loadScenes did not filter by script.
  ASSERT_TRUE(a.saveScene({{"id", "scene-x"}, {"number", 1}, {"title", "S"}, {"documentOrder", 0}, {"scriptId", "s2"}}));
  std::vector<std::string> ids;
  for (const auto& scene : a.loadScenes("s1")) ids.push_back(scene["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"scene-1", "scene-2", "scene-3"}));

  changes.items.clear();
  // An empty color removes the field instead of storing an empty string.
  EXPECT_TRUE(a.updateSceneColor("scene-2", ""));
  EXPECT_FALSE(database->get(Collection::Scenes, "scene-2").value().value().contains("color"));
  // A color change queues the whole updated record, while the note update further down queues just
  // the id and the fields it changed.
  EXPECT_EQ(changes.items.back().data, database->get(Collection::Scenes, "scene-2").value().value());
  EXPECT_FALSE(a.updateSceneColor("scene-missing", "red"));

  const auto note = [](const std::string& id, std::int64_t createdAt, bool resolved) {
    return Json{{"id", id}, {"scriptId", "s1"}, {"content", "c"}, {"color", "yellow"}, {"inlineMarkId", "m-" + id},
                {"createdBy", "u"}, {"createdByName", "U"}, {"createdAt", createdAt}, {"updatedAt", createdAt},
                {"isResolved", resolved}};
  };
  // Creation times are 100, 300 and 200. Newest first would put the resolved note in front, so its
  // absence from the list shows that resolved notes are left out.
  ASSERT_TRUE(a.saveNote(note("note-old", 100, false)));
  ASSERT_TRUE(a.saveNote(note("note-resolved", 300, true)));
  ASSERT_TRUE(a.saveNote(note("note-new", 200, false)));
  ids.clear();
  for (const auto& n : a.loadNotes("s1")) ids.push_back(n["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"note-new", "note-old"}));

  // Without this step localModifiedAt would already equal the current time from the save, and the
  // check could not show that the update set it.
  clock.advance(777);
  EXPECT_TRUE(a.updateNoteContent("note-old", "revised"));
  const Json stored = database->get(Collection::Notes, "note-old").value().value();
  EXPECT_EQ(stored["updatedAt"], clock.nowMs());
  EXPECT_EQ(stored["localModifiedAt"], clock.nowMs());
  EXPECT_EQ(changes.items.back().data,
            (Json{{"id", "note-old"}, {"content", "revised"}, {"updatedAt", clock.nowMs()}}));
  EXPECT_TRUE(a.deleteNote("note-old"));

  // Saved in reverse, so char-a in front shows that the list is sorted.
  for (const char* name : {"char-b", "char-a"}) {
    ASSERT_TRUE(a.saveCharacter({{"id", name}, {"name", name}, {"scriptId", "s1"}, {"color", "red"}}));
  }
  EXPECT_EQ(a.loadCharacters("s1").front()["id"], "char-a");
  // The lookup below goes by script id, not by the record's own id; the preferences are likewise
  // found by user id.
  ASSERT_TRUE(a.saveScriptMetadata({{"id", "metadata-s1"}, {"scriptId", "s1"}, {"title", "T"}, {"author", "A"},
                                    {"writtenBy", "W"}}));
  EXPECT_EQ(a.loadScriptMetadata("s1").value()["author"], "A");
  EXPECT_FALSE(a.loadScriptMetadata("s9").has_value());
  ASSERT_TRUE(a.saveUserPreferences({{"id", "prefs-u1"}, {"userId", "u1"}, {"editorFontSize", 18}}));
  EXPECT_EQ(a.loadUserPreferences("u1").value()["editorFontSize"], 18);
}

}  // namespace
}  // namespace varlune::store
