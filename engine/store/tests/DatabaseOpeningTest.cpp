// Opening the database: conversions of records stored under every older schema version, refusal of files that are
// not ours, and the retry behaviour of getLocalDatabase.
#include "engine/store/LocalDatabase.hpp"
#include "engine/store/tests/StoreFixture.hpp"

#include <fstream>
#include <iterator>

namespace varlune::store {
namespace {

using testing::StoreTest;

// Writes straight into the file with SQL, the way an older version of the program left it.
void rawSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ returns from the enclosing function, which must therefore return void; a failure
  // here ends this helper but not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // Runs the semicolon-separated statements in order and stops at the first that fails, so one
  // string can carry several collections' setup.
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(code, SQLITE_OK) << (message ? message : "");
  // SQLite allocated the message, so SQLite has to free it; a null message is fine here.
  sqlite3_free(message);
  sqlite3_close(db);
}

// Only builds the SQL; nothing changes until rawSql runs it. Setting the collection's version back
// is what makes the next opening convert the inserted records. Collection names and ids are pasted
// in as they stand, so they must contain no single quote.
std::string storeOld(const std::string& collection, int version, const std::vector<Json>& records) {
  std::string sql = "UPDATE varlune_collections SET version = " + std::to_string(version) + " WHERE name = '" +
                    collection + "';";
  for (const auto& record : records) {
    std::string data = record.dump();
    std::string quoted;
    // A single quote inside an SQL string is written twice: it's becomes it''s.
    for (char c : data) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sql += "INSERT INTO \"" + collection + "\"(id, data) VALUES('" + record["id"].get<std::string>() + "', '" +
           quoted + "');";
  }
  return sql;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DatabaseOpeningTest : public StoreTest {};

TEST_F(DatabaseOpeningTest, ConvertsRecordsFromEveryOlderSchemaVersion) {
  close();
  // Taken 5000 ms ahead, before the clock is advanced by the same amount, so it equals the time of
  // the reopening and differs from that of the first opening.
  const std::int64_t openedAt = clock.nowMs() + 5000;
  std::string sql;
  // This record has neither syncStatus nor localModifiedAt; the conversion must supply "pending"
  // and the opening time. The scenes and the kept note bring their own values, which must survive.
  sql += storeOld("projects", 0, {{{"id", "p-old"}, {"name", "Old"}, {"isPrivate", true}, {"userId", "u"}}});
  // One scene has a number and the other none, covering both sources of documentOrder: 7 is copied
  // from the number, and 0 is the fallback.
  sql += storeOld("scenes", 2,
                  {{{"id", "scene-n"}, {"number", 7}, {"title", "T"}, {"scriptId", "s"}, {"syncStatus", "synced"},
                    {"localModifiedAt", 10}},
                   {{"id", "scene-0"}, {"title", "T"}, {"scriptId", "s"}, {"syncStatus", "synced"},
                    {"localModifiedAt", 10}}});
  sql += storeOld("notes", 1,
                  {{{"id", "note-gone"}, {"scriptId", "s"}, {"content", "c"}},
                   {{"id", "note-kept"}, {"scriptId", "s"}, {"content", "c"}, {"color", "yellow"},
                    {"inlineMarkId", "m"}, {"createdBy", "u"}, {"createdByName", "U"}, {"createdAt", 1},
                    {"updatedAt", 1}, {"type", "comment"}, {"targetNodeKey", "k"}, {"syncStatus", "error"},
                    {"localModifiedAt", 3}}});
  sql += storeOld("sync_queue", 0,
                  {{{"id", "q-1"}, {"collectionName", "scripts"}, {"documentId", "s"}, {"operation", "update"},
                    {"retryCount", 0}, {"createdAt", 1}}});
  rawSql(file(), sql);
  clock.advance(5000);
  reopen();

  const Json project = database->get(Collection::Projects, "p-old").value().value();
  EXPECT_EQ(project["syncStatus"], "pending");
  EXPECT_EQ(project["localModifiedAt"], openedAt);
  EXPECT_EQ(database->get(Collection::Scenes, "scene-n").value().value()["documentOrder"], 7);
  EXPECT_EQ(database->get(Collection::Scenes, "scene-0").value().value()["documentOrder"], 0);
  EXPECT_EQ(database->get(Collection::Scenes, "scene-n").value().value()["syncStatus"], "synced");
  EXPECT_FALSE(database->get(Collection::Notes, "note-gone").value().has_value());
  const Json note = database->get(Collection::Notes, "note-kept").value().value();
  EXPECT_FALSE(note.contains("type"));
  EXPECT_FALSE(note.contains("targetNodeKey"));
  EXPECT_EQ(note["localModifiedAt"], 3);
  // Queued changes survive their collection's first conversion unchanged.
  EXPECT_EQ(database->get(Collection::SyncQueue, "q-1").value().value(),
            (Json{{"id", "q-1"}, {"collectionName", "scripts"}, {"documentId", "s"}, {"operation", "update"},
                  {"retryCount", 0}, {"createdAt", 1}}));
  // Covers collections that received no old record as well: after opening, each one must stand at
  // its current schema version.
  for (const auto& schema : allCollections()) {
    EXPECT_EQ(database->storedVersion(schema.collection).value(), schema.version) << schema.name;
  }
}

TEST_F(DatabaseOpeningTest, ConvertsPreferencesFromEachVersionWithOnlyTheLaterSteps) {
  // The value each step sets, by the version that introduces it.
  const std::vector<std::pair<int, Json>> steps = {
      {2, {{"showMainSidebar", true}, {"showSceneSidebar", true}}},
      {3, {{"mainSidebarWidth", 13}, {"sceneSidebarWidth", 20}}},
      {4, {{"focusModeEnabled", false}}},
      {5, {{"paginationEnabled", false}}},
      {6, {{"showSceneNotes", true}}},
      {7, {{"scrollSyncEnabled", true}}},
      {8, {{"outlineVisible", true}}},
      {9, {{"showOutlinesInSidebar", true}}},
      {10, {{"editorFontSize", 16}}},
      {11, {{"lockScriptToolbar", true}}},
  };
  // Starts below the first step and runs past the last: from 11 on no step applies, so all of the
  // writer's values must remain.
  for (int from = 0; from <= 13; ++from) {
    close();
    // A writer's own choices stored at that version, opposite to every default a step would set.
    Json record{{"id", "prefs-u"}, {"userId", "u"}, {"syncStatus", "synced"}, {"localModifiedAt", 1}};
    for (const auto& [version, fields] : steps) {
      for (const auto& [name, value] : fields.items()) {
        // Booleans are flipped and numbers raised by one, so true becomes false and 13 becomes 14.
        // A stored choice therefore can't equal the default, and an overwrite shows.
        record[name] = value.is_boolean() ? Json(!value.get<bool>()) : Json(value.get<int>() + 1);
      }
    }
    // Every round inserts the same id, so the record converted in the previous round has to be
    // deleted first.
    rawSql(file(), "DELETE FROM user_preferences;" + storeOld("user_preferences", from, {record}));
    reopen();
    const Json stored = database->get(Collection::UserPreferences, "prefs-u").value().value();
    for (const auto& [version, fields] : steps) {
      for (const auto& [name, value] : fields.items()) {
        // With from at 4, the steps for 5 to 11 must have set their defaults, while those for 2 to
        // 4 must not have run: mainSidebarWidth stays 14 instead of going back to 13.
        if (version > from) {
          EXPECT_EQ(stored[name], value) << "from " << from << ": " << name;
        } else {
          EXPECT_NE(stored[name], value) << "from " << from << ": " << name << " was overwritten";
        }
      }
    }
  }
}

TEST_F(DatabaseOpeningTest, RefusesFilesThatAreNotItsOwnAndLeavesThemUntouched) {
  close();
  // A newer program's collection version.
  rawSql(file(), "UPDATE varlune_collections SET version = 99 WHERE name = 'scripts';");
  auto newer = Database::open(file(), clock.nowMs());
  ASSERT_FALSE(newer.success());
  EXPECT_NE(newer.error().find("newer version"), std::string::npos) << newer.error();

  // A foreign file to build: make writes it at the given path, and error is a phrase the refusal
  // must contain. The description also names the file, so it must be unique and valid in a file
  // name.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* error;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << std::string(8192, '\x5a'); },
       "is not a readable database file"},
      {"another program's database",
       [](const std::filesystem::path& f) { rawSql(f, "CREATE TABLE invoices(id INTEGER PRIMARY KEY, total REAL);"); },
       "is a database of another program"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path other = folder.path() / (std::string(c.what) + ".sqlite");
    c.make(other);
    // Read before the opening attempt and compared afterwards, so even a single changed byte in
    // the refused file fails the test.
    const std::string before = readAll(other);
    auto opened = Database::open(other, clock.nowMs());
    ASSERT_FALSE(opened.success()) << c.what;
    EXPECT_NE(opened.error().find(c.error), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find("left untouched"), std::string::npos) << opened.error();
    EXPECT_EQ(readAll(other), before) << c.what;
    // SQLite keeps its write-ahead log beside the database under this suffix; a refused opening
    // must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(other.string() + "-wal")) << c.what;
  }
}

TEST(LocalDatabaseTest, OpensOnceAndTriesAfreshAfterAFailure) {
  testing::TempFolder folder;
  ManualScheduler clock;
  const auto dataFolder = folder.path() / "data";
  // The temporary stream creates a plain file and closes it within this statement. With the path
  // taken by a file, the data folder can't exist there and opening fails.
  std::ofstream(dataFolder) << "a file where the folder should be";
  LocalDatabase local(dataFolder, clock);
  EXPECT_FALSE(local.getLocalDatabase().success());
  EXPECT_FALSE(local.isOpen());

  // Clears the obstacle while keeping the same LocalDatabase object, so the success that follows
  // shows that the earlier failure was not remembered.
  std::filesystem::remove(dataFolder);
  auto first = local.getLocalDatabase();
  ASSERT_TRUE(first.success()) << first.error();
  // A repeated call must hand back the database already opened, not a second one.
  EXPECT_EQ(local.getLocalDatabase().value(), first.value());
  EXPECT_TRUE(std::filesystem::exists(dataFolder / LocalDatabase::kFileName));
}

}  // namespace
}  // namespace varlune::store
