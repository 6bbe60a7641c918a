// The record services and the writer's operations: numbers that never repeat under concurrent inserts, thinning
// that keeps named versions and queues nothing, its day and week keys across a daylight-saving change, restore with
// its backup (and a failing disk or an unreadable version leaving the script as it was), rename and delete.
#include "engine/app/versions/VersionThinning.hpp"
#include "engine/app/versions/tests/VersionFixture.hpp"
#include "engine/store/tests/FaultVfs.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <thread>

namespace varlune::app::versions {
namespace {

using store::Collection;
using testing::documentOfWords;
using testing::VersionTest;

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 24 * kHourMs;

class VersionHistoryTest : public VersionTest {
 protected:
  // Versions 1..count of script-1 with texts of 10, 20, ... words, one minute apart.
  std::vector<std::string> makeVersions(int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) {
      EXPECT_TRUE(save(10 * i).success());
      ids.push_back(history().createSnapshot("script-1", std::nullopt, "user-1").value()["id"].get<std::string>());
      clock.advance(60'000);
    }
    return ids;
  }
  std::size_t queuedFor(Collection collection) {
    std::size_t n = 0;
    for (const auto& item : changes.items) n += item.collection == store::nameOf(collection) ? 1 : 0;
    return n;
  }
};

TEST_F(VersionHistoryTest, NumbersNeverRepeatWhenTwoConnectionsStoreVersionsAtOnce) {
  constexpr int kPerWriter = 25;
  auto writer = [&](std::vector<std::int64_t>& numbers) {
    // Each writer has its own connection to the same file, as a second window or process would.
    ManualScheduler ownClock(clock.nowMs());
    store::testing::RecordingChanges ownChanges;
    auto connection = store::Database::open(folder.path() / "varlunedb.sqlite", ownClock.nowMs()).value();
    store::RecordStore records(*connection, ownChanges, ownClock);
    VersionRecords versions(records);
    for (int i = 0; i < kPerWriter; ++i) {
      auto made = versions.createScriptVersion("script-1", documentOfWords(3), {});
      ASSERT_TRUE(made.success()) << made.error();
      numbers.push_back(made.value()["versionNumber"].get<std::int64_t>());
    }
  };
  std::vector<std::int64_t> first;
  std::vector<std::int64_t> second;
  std::thread a(writer, std::ref(first));
  std::thread b(writer, std::ref(second));
  a.join();
  b.join();

  std::set<std::int64_t> all(first.begin(), first.end());
  all.insert(second.begin(), second.end());
  EXPECT_EQ(all.size(), 2u * kPerWriter) << "no number given twice";
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kPerWriter);
}

TEST_F(VersionHistoryTest, ThinningKeepsTheNewestTheWritersNamedOnesAndOnePerDayAndQueuesNothing) {
  // 250 versions made today, a few seconds apart. Among the oldest, the writer named some, three of them with names
  // that read like the program's own; two others were stored before versions carried the mark.
  ASSERT_TRUE(save(10).success());
  const std::map<int, std::string> snapshotNames{{3, "Version 3"}, {11, "Autosave"}, {13, "Large edit"}};
  std::vector<std::string> ids;
  for (int i = 1; i <= 250; ++i) {
    const auto name = snapshotNames.find(i);
    auto made = history().createSnapshot(
        "script-1", name == snapshotNames.end() ? std::nullopt : std::optional<std::string>(name->second), "user-1");
    // Marked only where the title would tell otherwise (all three names here read like the program's).
    EXPECT_EQ(made.value().contains("isNamed"), name != snapshotNames.end()) << i;
    ids.push_back(made.value()["id"].get<std::string>());
    clock.advance(2000);
  }
  ASSERT_TRUE(history().rename(ids[4], "Table read").value());
  ASSERT_TRUE(history().createSnapshot("script-1", "  Before the rewrite ", "user-1").success());
  ASSERT_TRUE(history().rename(ids[7], "Sent to Ann").value());
  ASSERT_TRUE(history().rename(ids[17], "Old name").value());
  const auto storeUnmarked = [&](const std::string& id) {
    Json version = *services->store.database.get(Collection::ScriptVersions, id).value();
    version.erase("isNamed");
    ASSERT_TRUE(services->store.database.write([&](store::Writer& writer) { writer.put(Collection::ScriptVersions, version); })
                    .status);
  };
  storeUnmarked(ids[15]);  // "Version 16": the program's title, thinned as before
  storeUnmarked(ids[17]);  // "Old name": a title of the writer's, kept as before
  changes.items.clear();

  // An automatic version starts the thinning.
  ASSERT_TRUE(history().track("script-1", "user-1").success());
  ASSERT_TRUE(save(200).success());
  clock.advance(1000);

  const std::vector<std::string> kept = titles();
  // 252 versions: the newest 200, one for today among the rest, and the six named ones.
  EXPECT_EQ(kept.size(), 207u);
  EXPECT_EQ(kept.front(), "Large edit");
  EXPECT_EQ(kept[1], "Before the rewrite");
  for (const char* name : {"Table read", "Sent to Ann", "Old name", "Version 3", "Autosave"}) {
    EXPECT_NE(std::find(kept.begin(), kept.end(), name), kept.end()) << name;
  }
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "Large edit"), 2) << "the automatic one and the writer's";
  EXPECT_EQ(std::find(kept.begin(), kept.end(), "Version 16"), kept.end());
  EXPECT_EQ(queuedFor(Collection::ScriptVersions), 1u) << "only the new version is queued; thinning queues nothing";
  EXPECT_EQ(changes.items.back().operation, store::ChangeOperation::Create);
}

// Thinning's days and weeks, by creation time relative to now; now is Wednesday 2026-03-25 12:00 UTC. The table is
// checked under two time zones, one of them changing to daylight-saving time on Sunday 2026-03-08 (America/New_York):
// the keys are UTC days and weeks whatever the zone.
TEST(VersionThinningTest, KeepsOnePerUtcDayThenOnePerUtcWeekWhateverTheLocalTimeZone) {
  const std::int64_t now = 1'774'440'000'000;  // 2026-03-25T12:00:00Z
  ASSERT_EQ(utcDate(now), "2026-03-25");
  const std::int64_t kSunday8 = 1'772'928'000'000;  // 2026-03-08T00:00:00Z

  struct Row {
    const char* id;
    std::int64_t createdAt;
    bool named;
    bool kept;
  };
  std::vector<Row> rows;
  // The newest 200 are always kept.
  for (int i = 0; i < 200; ++i) rows.push_back({"recent", now - i * 1000, false, true});
  const std::vector<Row> older{
      {"today-a", now - 300'000, false, true},          // first met of 2026-03-25
      {"today-b", now - 400'000, false, false},         // same day
      {"mar-24-late", now - 13 * kHourMs, false, true}, // 2026-03-24T23:00Z
      {"mar-24-early", now - 35 * kHourMs, false, false},  // 2026-03-24T01:00Z
      {"named-same-day", now - 36 * kHourMs, true, true},  // a name keeps it
      // Beyond 30 days (before 2026-02-23T12:00Z): one per UTC week, Sunday to Saturday.
      {"week-feb-15-sat", kSunday8 - 14 * kDayMs - 3 * kHourMs, false, true},   // 2026-02-21T21:00Z, week of Feb 15
      {"week-feb-15-sun", kSunday8 - 21 * kDayMs + kHourMs, false, false},      // 2026-02-15T01:00Z, same week
      {"week-feb-8-sat", kSunday8 - 21 * kDayMs - kHourMs, false, true},        // 2026-02-14T23:00Z, the week before
      {"year-old", now - 366 * kDayMs, false, false},
      {"year-old-named", now - 400 * kDayMs, true, true},
  };
  rows.insert(rows.end(), older.begin(), older.end());

  // And the week of the daylight-saving change itself, seen as if it were older than 30 days.
  const std::int64_t later = kSunday8 + 40 * kDayMs;
  std::vector<Row> around;
  for (int i = 0; i < 200; ++i) around.push_back({"recent", later - i * 1000, false, true});
  around.push_back({"sun-mar-8-0130z", kSunday8 + 90 * 60'000, false, true});   // Sat 20:30 in New York: UTC Sunday
  around.push_back({"sun-mar-8-0030z", kSunday8 + 30 * 60'000, false, false});  // same UTC week
  around.push_back({"sat-mar-7-2300z", kSunday8 - kHourMs, false, true});       // the UTC week before

  for (const char* zone : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    for (const auto& [table, at] : {std::pair{&rows, now}, std::pair{&around, later}}) {
      std::vector<VersionAge> ages;
      std::set<std::string> expected;
      for (std::size_t i = 0; i < table->size(); ++i) {
        const Row& row = (*table)[i];
        const std::string id = std::string(row.id) + "#" + std::to_string(i);
        ages.push_back({id, row.createdAt, row.named});
        if (!row.kept) expected.insert(id);
      }
      const std::vector<std::string> removed = versionsToThin(ages, at);
      EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()), expected);
    }
  }
  EXPECT_EQ(utcWeekStart(kSunday8 + 90 * 60'000), "2026-03-08");
  EXPECT_EQ(utcWeekStart(kSunday8 - kHourMs), "2026-03-01");
  unsetenv("TZ");
  tzset();
}

TEST_F(VersionHistoryTest, RestoreKeepsABackupThenGivesTheScriptTheVersionsTextAndRecords) {
  const std::vector<std::string> ids = makeVersions(5);
  ASSERT_TRUE(history().track("script-1", "user-1").success());
  const std::string third = history().records().loadVersion(ids[2]).value()->value("content", std::string());
  const std::string current = storedContent();
  ASSERT_NE(third, current);
  events.events.clear();

  auto restored = history().restore("script-1", ids[2], "user-1");
  ASSERT_TRUE(restored.success()) << restored.error();

  EXPECT_EQ(storedContent(), third);
  EXPECT_EQ(restored.value()["content"], third);
  EXPECT_EQ(restored.value()["version"]["versionNumber"], 3);
  const Json versions = history().list("script-1").value();
  ASSERT_EQ(versions.size(), 6u);
  EXPECT_EQ(versions[0]["versionNumber"], 6);
  EXPECT_EQ(versions[0]["title"], "Autosave");
  EXPECT_EQ(versions[0]["isAutoSave"], false) << "the backup counts as the writer's";
  EXPECT_EQ(history().records().loadVersion(versions[0]["id"]).value()->value("content", std::string()), current);
  EXPECT_EQ(restored.value()["backup"]["id"], versions[0]["id"]);
  // The derived records followed through the save road, and both the save and the new list were announced.
  std::vector<std::string> names;
  for (const auto& event : events.events) names.push_back(event.event);
  EXPECT_NE(std::find(names.begin(), names.end(), "scripts.saved"), names.end());
  EXPECT_EQ(names.back(), "versions.changed");
  // The restored text equals a version: no automatic version follows it.
  clock.advance(600'000);
  EXPECT_EQ(history().list("script-1").value().size(), 6u);
}

TEST_F(VersionHistoryTest, RestoreRefusesAVersionThatCannotBeReadAndChangesNothing) {
  const std::vector<std::string> ids = makeVersions(3);
  ASSERT_TRUE(services->store.records.saveRecord(Collection::ScriptVersions,
                                                 {{"id", ids[0]}, {"isCompressed", true}, {"content", "\x01garbage"}}));
  ASSERT_TRUE(services->store.records.saveRecord(Collection::ScriptVersions,
                                                 {{"id", ids[1]}, {"content", "{\"root\": 7}"}}));
  const std::string before = storedContent();
  for (const auto& id : {ids[0], ids[1]}) {
    EXPECT_FALSE(history().restore("script-1", id, "user-1").success());
  }
  EXPECT_FALSE(history().restore("script-2", ids[2], "user-1").success()) << "a version of another script";
  EXPECT_FALSE(history().restore("script-1", "version-none", "user-1").success());
  EXPECT_EQ(storedContent(), before);
  EXPECT_EQ(history().list("script-1").value().size(), 3u) << "no backup was made for a refused restore";

  // The script's own stored text cannot be read: its history is still listed, and a restore keeps that text byte for
  // byte in the backup before replacing it.
  const Status corrupted = database->write([](store::Writer& writer) {
    Json script = *writer.get(Collection::Scripts, "script-1");
    script["content"] = "\x01garbage";
    script["isCompressed"] = true;
    writer.put(Collection::Scripts, script);
  }).status;
  ASSERT_TRUE(corrupted.success());
  EXPECT_EQ(history().track("script-1", "user-1").value().size(), 3u);
  auto recovered = history().restore("script-1", ids[2], "user-1");
  ASSERT_TRUE(recovered.success()) << recovered.error();
  const Json backup = database->get(Collection::ScriptVersions, recovered.value()["backup"]["id"].get<std::string>())
                          .value()
                          .value();
  EXPECT_EQ(backup["content"], "\x01garbage");
  EXPECT_EQ(backup["isCompressed"], true);
  EXPECT_EQ(storedContent(), history().records().loadVersion(ids[2]).value()->value("content", std::string()));
}

const char* faultVfs() {
  store::testing::FaultVfs::instance();
  return store::testing::FaultVfs::kName;
}

class FailingDiskRestoreTest : public VersionTest {
 protected:
  FailingDiskRestoreTest() : VersionTest(faultVfs()) {}
  ~FailingDiskRestoreTest() override { store::testing::FaultVfs::instance().disarm(); }
};

TEST_F(FailingDiskRestoreTest, ADiskFailureDuringTheBackupLeavesTheScriptUnchanged) {
  ASSERT_TRUE(save(10).success());
  const std::string first = history().createSnapshot("script-1", "First", "user-1").value()["id"];
  ASSERT_TRUE(save(40).success());
  const std::string before = storedContent();
  const auto scenesBefore = titlesOf(Collection::Scenes, "script-1");
  changes.items.clear();
  events.events.clear();

  store::testing::FaultVfs::instance().failWrites(SQLITE_IOERR_WRITE);
  auto restored = history().restore("script-1", first, "user-1");
  store::testing::FaultVfs::instance().disarm();

  EXPECT_FALSE(restored.success());
  EXPECT_EQ(storedContent(), before);
  EXPECT_EQ(titlesOf(Collection::Scenes, "script-1"), scenesBefore);
  EXPECT_EQ(titles(), std::vector<std::string>{"First"});
  EXPECT_TRUE(changes.items.empty());
  EXPECT_TRUE(events.events.empty());
  // The disk works again, and so does the restore.
  EXPECT_TRUE(history().restore("script-1", first, "user-1").success());
  EXPECT_EQ(titles(), (std::vector<std::string>{"Autosave", "First"}));
}

TEST_F(VersionHistoryTest, SnapshotsRenameAndDeleteQueueWhatTheCloudNeeds) {
  EXPECT_FALSE(history().createSnapshot("script-1", "Empty", "user-1").success()) << "a script without text";
  ASSERT_TRUE(save(12).success());
  auto blank = history().createSnapshot("script-1", "   ", std::nullopt);
  ASSERT_TRUE(blank.success());
  EXPECT_EQ(blank.value()["title"], "Version 1");
  EXPECT_EQ(blank.value()["createdBy"], "unknown");
  const std::string id = blank.value()["id"];
  EXPECT_EQ(id.rfind("version-script-1-1-", 0), 0u);
  changes.items.clear();

  ASSERT_TRUE(history().rename(id, " Polish pass ").value());
  ASSERT_EQ(changes.items.size(), 1u);
  EXPECT_EQ(changes.items[0].data, (Json{{"id", id}, {"title", "Polish pass"}})) << "only id and title travel";
  ASSERT_TRUE(history().rename(id, "Autosave").value());
  EXPECT_EQ(changes.items.back().data, (Json{{"id", id}, {"title", "Autosave"}, {"isNamed", true}}))
      << "a writer's name that reads like the program's carries the mark";
  EXPECT_FALSE(history().rename(id, "  ").success());
  EXPECT_FALSE(history().rename("version-none", "Name").value());

  ASSERT_TRUE(history().remove(id).value());
  EXPECT_EQ(changes.items.back().operation, store::ChangeOperation::Delete);
  EXPECT_FALSE(history().remove(id).value());
  EXPECT_TRUE(titles().empty());
  // Numbers go on from the highest remaining version.
  clock.advance(1);
  EXPECT_EQ(history().createSnapshot("script-1", std::nullopt, "user-1").value()["versionNumber"], 1);
}

}  // namespace
}  // namespace varlune::app::versions
