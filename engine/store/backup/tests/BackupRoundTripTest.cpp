// Export and import against real database files: the file's document, a round trip into an empty store, merge into
// the store the file came from, replace, and the hand-over of records of another owner.
#include "engine/store/backup/tests/BackupFixture.hpp"

#include "engine/config/Configuration.hpp"
#include "engine/store/backup/BackupService.hpp"

#include <fstream>

namespace varlune::store::backup {
namespace {

using testing::exportToText;
using testing::fillStore;
using testing::kOwner;
using testing::recordsOf;
using testing::snapshotOf;

// A second store in the same temporary folder.
struct OtherStore {
  // The file name is fixed, so a test can have one such store in its folder at a time; a second
  // one would open the same file.
  explicit OtherStore(const std::filesystem::path& folder, const Scheduler& clock)
      : database(Database::open(folder / "other.sqlite", clock.nowMs()).value()), services(*database, changes, clock) {}
  // The order of these members matters. They are built in the order they are declared, and
  // services is built from both changes and the opened database, so it has to come last.
  // Destruction runs the other way round and ends services first.
  store::testing::RecordingChanges changes;
  std::unique_ptr<Database> database;
  StoreServices services;
};

// Decodes the whole text at once and parses it, without the limits or the checks of the importer.
// Tests use it to look at what the writer produced independently of the reading side.
Json decodedDocument(const std::string& fileText) {
  auto plain = decompressText(fileText);
  EXPECT_TRUE(plain.success());
  return Json::parse(plain.value());
}

// An import sets these two fields itself, to pending and to the time of the import, so they differ
// between a store and its copy. The lists are taken by value, which leaves the caller's untouched,
// and erasing an absent field does nothing.
Json withoutLocalMarks(Json lists) {
  for (auto& [name, records] : lists.items()) {
    for (Json& record : records) {
      record.erase("syncStatus");
      record.erase("localModifiedAt");
    }
  }
  return lists;
}

class BackupRoundTripTest : public store::testing::StoreTest {};

// The exported time is 1741064767089 ms, which is 05:06:07.089 UTC on 4 March 2025.
TEST_F(BackupRoundTripTest, AnEmptyStoreGivesElevenEmptyListsAndZeroCounts) {
  const Json document = decodedDocument(exportToText(*database, 1741064767089));
  // Comparing the dumped text fixes the order of the members as well as their values, and shows
  // that empty lists are written out, not left away.
  EXPECT_EQ(document.dump(),
            R"({"version":2,"exportedAt":"2025-03-04T05:06:07.089Z","appVersion":"1.0.9","dictionaryWindow":262144,)"
            R"("data":{"projects":[],)"
            R"("scripts":[],"scriptVersions":[],"scriptMetadata":[],"scenes":[],"outlines":[],"characters":[],)"
            R"("locations":[],"props":[],"notes":[],"userPreferences":[]},"metadata":{"totalProjects":0,)"
            R"("totalScripts":0,"totalScenes":0,"totalCharacters":0,"totalLocations":0,"totalProps":0,)"
            R"("totalNotes":0,"totalVersions":0,"totalScriptMetadata":0}})");
  // The name carries the same time with the colons and the dot turned into hyphens: 05:06:07.089Z
  // becomes 05-06-07-089Z. The only dot left is the one before the extension.
  EXPECT_EQ(backupFileName(1741064767089), "varlune-backup-2025-03-04T05-06-07-089Z.varlune");
}

TEST_F(BackupRoundTripTest, TheFileCarriesEveryRecordExactlyAsStoredAndAnEmptyStoreGetsThemAllBack) {
  fillStore(*services);
  const std::string file = exportToText(*database, clock.nowMs());
  const Json document = decodedDocument(file);
  // This holds only because both sides list the records in the same order and the writer changes
  // no field, not even the local marks.
  EXPECT_EQ(document["data"], recordsOf(*database)) << "records as stored, in identifier order";
  EXPECT_EQ(document["metadata"]["totalProjects"], 2);
  EXPECT_EQ(document["metadata"]["totalVersions"], 1);
  EXPECT_TRUE(document["data"]["scripts"][0]["isCompressed"].get<bool>()) << "contents stay in their stored form";

  // Moves the time on by a minute, so the localModifiedAt expected below can only come from the
  // import and not from a value carried in the file.
  clock.advance(60000);
  OtherStore other(folder.path(), clock);
  auto counts = importBackup(*other.database, file, ImportMode::Merge, kOwner, clock.nowMs());
  ASSERT_TRUE(counts.success()) << counts.error();
  // The counts leave out outlines and script metadata, though both are imported, and call the
  // script versions simply versions. The comparison of all lists below covers what the counts do
  // not show.
  EXPECT_EQ(counts->imported.dump(),
            R"({"projects":2,"scripts":2,"scenes":1,"characters":1,"locations":1,"props":1,"notes":1,"versions":1,)"
            R"("userPreferences":1})");
  // The local marks are removed for this comparison and checked separately below, where each
  // imported record must be marked as pending at the time of the import.
  EXPECT_EQ(withoutLocalMarks(recordsOf(*other.database)), withoutLocalMarks(recordsOf(*database)));
  const Json imported = recordsOf(*other.database);
  for (const auto& [name, records] : imported.items()) {
    for (const Json& record : records) {
      EXPECT_EQ(record["syncStatus"], "pending") << name;
      EXPECT_EQ(record["localModifiedAt"], clock.nowMs()) << name;
    }
  }
  // Checked in two places: the recorder would see a change announced through the services, and the
  // queue collection would show an entry written straight to the database.
  EXPECT_TRUE(other.changes.items.empty()) << "an import queues no replication entries";
  EXPECT_TRUE(other.database->find(Collection::SyncQueue).value().empty());
  // The imported script's content is readable through the normal road.
  auto script = other.services.scripts.loadScriptRecord("script-33333333-ccc");
  ASSERT_TRUE(script.has_value());
  // Loading through the script service gives the plain text back, which shows that the compressed
  // content survived the trip unharmed.
  EXPECT_EQ((*script)["content"], testing::longDocument());
}

// The earlier build wrote the document without the window member, compressed whole with the greedy coder; it read
// files with a decoder that keeps every entry (the whole decoder does the same). Both directions still work.
TEST_F(BackupRoundTripTest, AFileOfTheEarlierBuildImportsAndAFileOfThisBuildReadsAsThatBuildReadsIt) {
  fillStore(*services);
  const std::string file = exportToText(*database, clock.nowMs());
  Json document = decodedDocument(file);  // the whole decoder, which ignores the window
  EXPECT_EQ(document["dictionaryWindow"], config::BACKUP_DICTIONARY_WINDOW);
  EXPECT_EQ(document["data"], recordsOf(*database));
  // Without this member the document says nothing about a window, so the importer has to manage
  // with a dictionary of any size. Compressing the whole text in one call then gives the file in
  // its older form.
  document.erase("dictionaryWindow");
  const std::string earlier = compressText(document.dump());

  OtherStore other(folder.path(), clock);
  auto counts = importBackup(*other.database, earlier, ImportMode::Merge, kOwner, clock.nowMs());
  ASSERT_TRUE(counts.success()) << counts.error();
  EXPECT_EQ(counts->imported["scripts"], 2);
  // The older form must give the same records as the current one, not merely be accepted.
  EXPECT_EQ(withoutLocalMarks(recordsOf(*other.database)), withoutLocalMarks(recordsOf(*database)));
}

TEST_F(BackupRoundTripTest, MergingAFileIntoTheStoreItCameFromImportsNothing) {
  fillStore(*services);
  const std::string file = exportToText(*database, clock.nowMs());
  const std::string before = snapshotOf(*database);
  // With the clock moved on, a record that was written again, even with equal fields, would carry
  // a new time and make the snapshots differ.
  clock.advance(1000);
  auto counts = importBackup(*database, file, ImportMode::Merge, kOwner, clock.nowMs());
  ASSERT_TRUE(counts.success()) << counts.error();
  EXPECT_EQ(counts->imported.dump(),
            R"({"projects":0,"scripts":0,"scenes":0,"characters":0,"locations":0,"props":0,"notes":0,"versions":0,)"
            R"("userPreferences":0})");
  // Each record that is already present counts as skipped. Preferences have no entry in this list,
  // although the imported counts do name them.
  EXPECT_EQ(counts->skipped.dump(),
            R"({"projects":2,"scripts":2,"scenes":1,"characters":1,"locations":1,"props":1,"notes":1,"versions":1})");
  EXPECT_EQ(snapshotOf(*database), before);
}

// Each kind of change is made after the export, so the store and the file disagree on a project, a
// title and a font size before the replace decides between them.
TEST_F(BackupRoundTripTest, ReplaceClearsTheWritersDataButKeepsTheirPreferences) {
  fillStore(*services);
  const std::string file = exportToText(*database, clock.nowMs());
  // Changes after the export: a new project, a renamed script, other preferences.
  ASSERT_TRUE(services->records.saveRecord(Collection::Projects, {{"id", "project-99999999-zzz"}, {"name", "Later"},
                                                                  {"isPrivate", true}, {"userId", kOwner}}));
  ASSERT_TRUE(services->records.saveRecord(Collection::Scripts, {{"id", "script-33333333-ccc"}, {"title", "Renamed"}}));
  ASSERT_TRUE(services->records.saveRecord(Collection::UserPreferences,
                                           {{"id", std::string("prefs-") + kOwner}, {"editorFontSize", 22}}));
  // Read after the font size was set to 22, while the file holds 18. The later comparison
  // therefore tells keeping the store's preferences apart from restoring the file's.
  const Json preferences = database->find(Collection::UserPreferences).value();

  auto counts = importBackup(*database, file, ImportMode::Replace, kOwner, clock.nowMs());
  ASSERT_TRUE(counts.success()) << counts.error();
  // The outer value is the result of the read and the inner one is the record, if there is one.
  // The read must succeed and find nothing, since this project was made after the export.
  EXPECT_FALSE(database->get(Collection::Projects, "project-99999999-zzz").value().has_value());
  EXPECT_EQ(database->get(Collection::Scripts, "script-33333333-ccc").value().value()["title"], "Night Shift");
  EXPECT_EQ(database->find(Collection::UserPreferences).value(), preferences);
  // Zero although the file holds one preferences record, because the store's own record stays in
  // place.
  EXPECT_EQ(counts->imported["userPreferences"], 0);
  EXPECT_EQ(counts->imported["projects"], 2);
}

// The file is written by one owner and imported as another, into an empty store, so each owner
// field seen below was set by this import.
TEST_F(BackupRoundTripTest, RecordsOfAnotherOwnerAreGivenToTheCurrentWriter) {
  fillStore(*services, "user-other000-111");
  const std::string file = exportToText(*database, clock.nowMs());
  OtherStore other(folder.path(), clock);
  ASSERT_TRUE(importBackup(*other.database, file, ImportMode::Merge, kOwner, clock.nowMs()).success());
  const Json lists = recordsOf(*other.database);
  // The size is asserted first, because the loop below would pass without checking anything if the
  // list were empty.
  ASSERT_EQ(lists["projects"].size(), 2u);
  for (const Json& project : lists["projects"]) EXPECT_EQ(project["userId"], kOwner);
  ASSERT_EQ(lists["scriptVersions"].size(), 1u);
  EXPECT_EQ(lists["scriptVersions"][0]["createdBy"], kOwner);
  const Json& preferences = lists["userPreferences"];
  ASSERT_EQ(preferences.size(), 1u);
  // The identifier is rebuilt for the new owner together with userId, while the font size of 18
  // shows that the settings themselves came from the file.
  EXPECT_EQ(preferences[0]["id"], std::string("prefs-") + kOwner);
  EXPECT_EQ(preferences[0]["userId"], kOwner);
  EXPECT_EQ(preferences[0]["editorFontSize"], 18);
  // The author of a note stays its author.
  EXPECT_EQ(lists["notes"][0]["createdBy"], "user-other000-111");
}

// The manual clock stands still until it is advanced, so the file name and the stored time are
// both known beforehand.
TEST_F(BackupRoundTripTest, TheServiceWritesANewFileNeverOverwritesOneAndKeepsTheTime) {
  fillStore(*services);
  BackupService backups(*database, services->values, clock);
  EXPECT_TRUE(backups.status().value()["reminderDue"].get<bool>()) << "due before the first backup";
  const auto downloads = folder.path() / "Downloads";
  std::filesystem::create_directories(downloads);
  // The very name the export would choose is occupied first, which forces it to find another.
  const auto taken = downloads / backupFileName(clock.nowMs());
  // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
  // the export looks at the folder.
  std::ofstream(taken) << "someone else's file";

  const Json answer = backups.exportToFolder(downloads);
  ASSERT_TRUE(answer["success"].get<bool>()) << answer.dump();
  // The number goes between the stem and the extension, as in varlune-backup-...-089Z-1.varlune.
  EXPECT_EQ(answer["filename"], taken.stem().string() + "-1.varlune");
  EXPECT_EQ(answer["metadata"]["totalScripts"], 2);
  {
    // The ratio is the file's size to its document's (contents stored compressed are carried, not compressed again,
    // so a store of little else gives a ratio near 1).
    std::ifstream in(answer["path"].get<std::string>(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // The size of the document is measured again by decoding the written file, so the reported
    // ratio is checked against the bytes on disk and not against the writer's own counters.
    const double documentBytes = static_cast<double>(decompressText(written).value().size());
    EXPECT_NEAR(answer["compressionRatio"].get<double>(), static_cast<double>(written.size()) / documentBytes, 1e-9);
  }
  std::ifstream kept(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's file");
  // Only the two named files remain: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads), {}), 2);

  const Json status = backups.status().value();
  EXPECT_EQ(status["lastBackupAt"], clock.nowMs());
  EXPECT_FALSE(status["reminderDue"].get<bool>());
  // Seven days are 604800000 ms. The clock stops one millisecond short of that and then moves the
  // last one, so the check fixes the exact boundary: at seven full days the reminder is due.
  clock.advance(7 * 86400000LL - 1);
  EXPECT_FALSE(backups.status().value()["reminderDue"].get<bool>()) << "not yet seven whole days";
  clock.advance(1);
  EXPECT_TRUE(backups.status().value()["reminderDue"].get<bool>());

  // The file on disk imports by the service, which checks the name first.
  std::ifstream in(answer["path"].get<std::string>(), std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  OtherStore other(folder.path(), clock);
  BackupService otherBackups(*other.database, other.services.values, clock);
  // The bytes are a good backup and only the name is wrong, so the refusal comes from the name.
  // The next line checks that no project was written.
  EXPECT_EQ(otherBackups.importFile(text, "backup.json", ImportMode::Merge, kOwner)["success"], false);
  EXPECT_TRUE(other.database->find(Collection::Projects).value().empty());
  const Json imported = otherBackups.importFile(text, answer["filename"].get<std::string>(), ImportMode::Merge, kOwner);
  ASSERT_TRUE(imported["success"].get<bool>()) << imported.dump();
  // The second store started empty, so equal statistics mean that the import brought over all that
  // the statistics count.
  EXPECT_EQ(otherBackups.statistics().value(), backups.statistics().value());
}

// The export does not create the target folder. The error text has to contain the folder's name so
// that a writer can tell which path failed.
TEST_F(BackupRoundTripTest, AnExportIntoAMissingFolderFailsAndSaysWhy) {
  BackupService backups(*database, services->values, clock);
  const Json answer = backups.exportToFolder(folder.path() / "missing");
  EXPECT_FALSE(answer["success"].get<bool>());
  EXPECT_NE(answer["error"].get<std::string>().find("missing"), std::string::npos) << answer.dump();
  // The time is still null, so the reminder goes on after a failed attempt.
  EXPECT_TRUE(backups.status().value()["lastBackupAt"].is_null()) << "a failed export is no backup";
}

}  // namespace
}  // namespace varlune::store::backup
