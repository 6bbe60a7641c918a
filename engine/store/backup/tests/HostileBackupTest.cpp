// Backup files are outside input: each hostile file is refused with its cause named and the store left exactly as it
// was, in both modes; a failing disk in the middle of a replace leaves the store as it was too.
#include "engine/store/backup/tests/BackupFixture.hpp"

#include "engine/common/Text.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/tests/FaultVfs.hpp"

#include <functional>

namespace varlune::store::backup {
namespace {

using testing::exportToText;
using testing::fillStore;
using testing::kOwner;
using testing::snapshotOf;

// The JSON is joined from raw text because the hostile cases need documents a JSON library would
// not produce: members held twice, a version in quotes, or a number beyond 64 bits.
std::string document(const std::string& data, const std::string& version = "2") {
  return R"({"version":)" + version + R"(,"exportedAt":"2025-03-04T05:06:07.089Z","appVersion":"1.0.9","data":)" +
         data + "}";
}
// The lists a file must have; the other five may be absent. The text has no braces, so a case can
// add members to it. The projects member comes first and takes 14 characters with its comma, so
// substr(14) drops it and lets a case supply its own projects.
const std::string kSixLists =
    R"("projects":[],"scripts":[],"scenes":[],"characters":[],"locations":[],"props":[])";

// A text that decodes to `length` spaces, which JSON takes as white space before the document: the smallest file
// that makes a reader decode a gigabyte. Written code by code, as the coder would write a run of one character
// (each code repeats the entry before it and one more space), so the test does not spend a gigabyte compressing.
std::string runOfSpaces(std::size_t length) {
  // The bits are gathered in pending, and count says how many it holds.
  std::u16string units;
  std::uint32_t pending = 0;
  int count = 0;
  // Writes the lowest bit first and packs 15 bits into each unit. Adding 32 keeps the units out of
  // the control characters, as the UTF-16 form of lz-string does.
  const auto write = [&](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      pending = (pending << 1) | ((value >> i) & 1u);
      if (++count == 15) {
        units.push_back(static_cast<char16_t>(pending + 32));
        pending = 0;
        count = 0;
      }
    }
  };
  // The first code, 0 in two bits, announces a new character of 8 bits; the space follows. That
  // character becomes entry 3, so the next free code is 4.
  write(0, 2);
  write(' ', 8);
  int width = 3;
  std::int64_t enlargeIn = 4;
  std::size_t decoded = 1;
  // Each code names the entry that the decoder is just about to make, which is the previous text
  // plus one space. Code 4 gives 2 spaces and code 5 gives 3, so the length grows as 1 + 2 + 3 and
  // so on. For 2^30 spaces 46340 codes are enough. The last one may overshoot the wanted length.
  for (std::uint32_t code = 4; decoded < length; ++code) {
    write(code, width);
    decoded += code - 2;
    // The width has to grow in step with the decoder's dictionary: codes 4 to 7 take 3 bits, codes
    // 8 to 15 take 4, and so on. A width changed one code too early or too late would turn the
    // rest into other codes.
    if (--enlargeIn == 0) {
      enlargeIn = std::int64_t{1} << width;
      ++width;
    }
  }
  // Code 2 ends the text. The zeros after it fill the last unit, since a unit is only added once
  // 15 bits are there, and the final space closes the text as the coder does.
  write(2, width);
  write(0, 15 - count);
  units.push_back(u' ');
  return text::toUtf8(units);
}

// The brackets are balanced, so the text is valid JSON and depth is the only thing wrong with it.
// They stand inside a field of a record, which shows that the limit also holds within the lists.
std::string nested(std::size_t depth) {
  return std::string(R"({"version":2,"data":{"projects":[{"id":"p","name":)") + std::string(depth, '[') +
         std::string(depth, ']') + "}]," + kSixLists.substr(14) + "}}";
}

// The file is a function so that a case can be derived from a good export, and so that each file
// is made only when its turn comes. The cause is looked for anywhere in the error, so it may be
// just a part of the message.
struct HostileCase {
  const char* name;
  std::function<std::string(const std::string& goodFile)> file;
  const char* cause;
};

class HostileBackupTest : public store::testing::StoreTest {};

// The store is filled first, because an empty one could not show that a refused replace had
// cleared something.
TEST_F(HostileBackupTest, EachHostileFileIsRefusedWithItsCauseAndTheStoreUnchanged) {
  fillStore(*services);
  const std::string good = exportToText(*database, clock.nowMs());
  const std::string before = snapshotOf(*database);
  const std::vector<HostileCase> cases{
      {"empty", [](const std::string&) { return std::string(); }, "Failed to decompress backup file"},
      {"cut short before the end code", [](const std::string& f) { return f.substr(0, f.size() / 2); },
       "Failed to decompress backup file. The file may be corrupted."},
      {"not compressed at all", [](const std::string&) { return document("{" + kSixLists + "}"); }, "Invalid backup file"},
      {"compressed text that is not JSON", [](const std::string&) { return compressText("not a backup"); },
       "Invalid backup file. Please select a valid .varlune backup file."},
      {"1 GB when decompressed", [](const std::string&) { return runOfSpaces(std::size_t{1} << 30); },
       "larger than 134217728 bytes"},
      {"nested 100,000 deep", [](const std::string&) { return compressText(nested(100000)); },
       "nests deeper than 32 levels"},
      {"an unknown version", [](const std::string&) { return compressText(document("{" + kSixLists + "}", "3")); },
       "Backup version 3 is not supported. Please update the app."},
      {"a version too large for an integer",
       [](const std::string&) {
         // The largest unsigned 64-bit number is 18446744073709551615, so this version does not
         // fit. The message must repeat the digits as written, not a rounded or wrapped value.
         return compressText(document("{" + kSixLists + "}", "55555555555555555555"));
       },
       "Backup version 55555555555555555555 is not supported. Please update the app."},
      {"a list held twice (a reader of the whole document would keep only the second)",
       [](const std::string&) {
         // The second scripts list is empty like the first, so the repetition itself is refused,
         // whatever the two lists hold.
         return compressText(document("{" + kSixLists + R"(,"scripts":[]})"));
       },
       "Invalid backup file format: data holds scripts twice"},
      {"data held twice",
       [](const std::string&) {
         return compressText(R"({"version":2,"data":{)" + kSixLists + R"(},"data":{)" + kSixLists + "}}");
       },
       "Invalid backup file format: data appears twice"},
      {"a version that is text", [](const std::string&) { return compressText(document("{" + kSixLists + "}", "\"2\"")); },
       "Invalid backup file format: the version is missing or not a number"},
      {"a document that is a list", [](const std::string&) { return compressText("[1,2]"); },
       "Invalid backup file format: the document is not an object"},
      {"data that is a list", [](const std::string&) { return compressText(document("[]")); },
       "Invalid backup file format: data is missing or not an object"},
      {"a required list missing",
       [](const std::string&) { return compressText(document(R"({"projects":[],"scripts":[]})")); },
       "Invalid backup file format: scenes is missing or not a list"},
      {"a list that is an object",
       [](const std::string&) { return compressText(document("{" + kSixLists + R"(,"notes":{}})")); },
       "Invalid backup file format: notes is missing or not a list"},
      {"a record that is not an object",
       [](const std::string&) { return compressText(document(R"({"projects":[7],)" + kSixLists.substr(14) + "}")); },
       "Invalid backup file format: an entry of projects is not a record"},
      {"a field of the wrong type",
       [](const std::string&) {
         // The name is a number where text is expected. The error names the list and the
         // identifier, so the record can be found in a large file.
         return compressText(document(R"({"projects":[{"id":"project-x","name":5,"isPrivate":true,"userId":"u"}],)" +
                                      kSixLists.substr(14) + "}"));
       },
       "Record projects/project-x is invalid"},
      {"a content that cannot be decoded",
       [](const std::string&) {
         // The record is marked as compressed but its content is no coded text, so the file has to
         // be refused at import and not later, when somebody opens the script.
         return compressText(document(
             R"({"projects":[],"scripts":[{"id":"script-x","title":"T","projectId":"p","content":"garbage",)"
             R"("isCompressed":true}],"scenes":[],"characters":[],"locations":[],"props":[]})"));
       },
       "The content of scripts/script-x cannot be decoded"},
      {"text after the document", [](const std::string&) { return compressText(document("{" + kSixLists + "}") + "{}"); },
       "Invalid backup file"},
  };
  for (const HostileCase& hostile : cases) {
    const std::string file = hostile.file(good);
    // Both modes get the same bytes. In a replace the refusal must also leave the writer's
    // existing data in place.
    for (const ImportMode mode : {ImportMode::Merge, ImportMode::Replace}) {
      auto outcome = importBackup(*database, file, mode, kOwner, clock.nowMs());
      ASSERT_FALSE(outcome.success()) << hostile.name;
      EXPECT_NE(outcome.error().find(hostile.cause), std::string::npos)
          << hostile.name << ": " << outcome.error();
      // Compared after each attempt, so damage is reported for the case that did it and cannot be
      // carried into the next one.
      EXPECT_EQ(snapshotOf(*database), before) << hostile.name;
    }
  }
}

TEST_F(HostileBackupTest, TheCapsOfTheFileAndOfItsDecodedTextHold) {
  const std::string file = compressText(document("{" + kSixLists + "}"));
  ReadLimits limits = ReadLimits::standard();
  // One byte below the size of the file, so the limit is tested right at its edge with a file that
  // is otherwise good.
  limits.maxFileBytes = file.size() - 1;
  auto refused = importBackup(*database, file, ImportMode::Merge, kOwner, clock.nowMs(), limits);
  ASSERT_FALSE(refused.success());
  EXPECT_NE(refused.error().find("too large"), std::string::npos) << refused.error();
  // The limits are reset first; otherwise the file size would refuse the file again and the
  // decoded limit would not be reached.
  limits = ReadLimits::standard();
  limits.maxDecodedUnits = 50;
  refused = importBackup(*database, file, ImportMode::Merge, kOwner, clock.nowMs(), limits);
  ASSERT_FALSE(refused.success());
  EXPECT_NE(refused.error().find("decompresses to more than 50"), std::string::npos) << refused.error();
}

TEST_F(HostileBackupTest, ALastCharacterRemovedStillImportsAndAVersionOneFileIsAccepted) {
  fillStore(*services);
  std::string file = exportToText(*database, clock.nowMs());
  // Takes the last byte off the compressed text, after the code that ends it, so the document can
  // still be decoded whole. The case cut in half loses that code and is refused.
  file.pop_back();
  store::testing::TempFolder other;
  auto empty = Database::open(other.path() / "empty.sqlite", clock.nowMs()).value();
  auto counts = importBackup(*empty, file, ImportMode::Merge, kOwner, clock.nowMs());
  ASSERT_TRUE(counts.success()) << counts.error();
  EXPECT_EQ(counts->imported["scripts"], 2);
  // Holds only the six required lists, so it also shows that the other five may be missing. The
  // store already has records from the import above, and a merge of empty lists is accepted there.
  auto versionOne = importBackup(*empty, compressText(document("{" + kSixLists + "}", "1")), ImportMode::Merge,
                                 kOwner, clock.nowMs());
  EXPECT_TRUE(versionOne.success()) << versionOne.error();
}

// A replace writes many pages; the disk fails after a few of them, at several points. The transaction rolls back
// and the file on disk, opened afresh, holds what it held before.
TEST(BackupDiskFailureTest, ADiskFailureMidwayThroughAReplaceLeavesTheStoreUnchanged) {
  // A plain test without the store fixture, because this database has to be opened through the
  // fault layer by its name.
  store::testing::TempFolder folder;
  ManualScheduler clock;
  store::testing::RecordingChanges changes;
  auto& fault = store::testing::FaultVfs::instance();
  const auto file = folder.path() / "varlunedb.sqlite";
  std::string backupFile;
  std::string before;
  {
    auto database = Database::open(file, clock.nowMs(), store::testing::FaultVfs::kName).value();
    StoreServices services(*database, changes, clock);
    fillStore(services);
    // Enough scripts that the replace spills pages to disk before it commits.
    for (int i = 0; i < 60; ++i) {
      // The 40000 repeated letters differ from script to script, and isCompressed is taken from
      // the encoder instead of being assumed, so the mark fits the stored text in either case.
      const auto content = compressIfBeneficial(testing::longDocument() + std::string(40000, char('a' + i % 26)));
      ASSERT_TRUE(services.records.saveRecord(Collection::Scripts, {{"id", "script-bulk-" + std::to_string(i)},
                                                                   {"title", "Bulk"},
                                                                   {"projectId", "project-11111111-aaa"},
                                                                   {"content", content.stored},
                                                                   {"isCompressed", content.isCompressed}}));
    }
    backupFile = exportToText(*database, clock.nowMs());
    // This project is in the store but not in the file. A replace that went through would remove
    // it, so the snapshot can tell a rollback from a finished import.
    ASSERT_TRUE(services.records.saveRecord(Collection::Projects, {{"id", "project-after-export"}, {"name", "Kept"},
                                                                   {"isPrivate", true}, {"userId", kOwner}}));
    before = snapshotOf(*database);
  }
  // The number is how many writes succeed before the disk fails: 0 stops the first one, and the
  // larger numbers let the replace get further before it breaks off. Each round opens the same
  // file, so it also depends on the round before having left it intact.
  for (const int allowed : {0, 3, 20, 80}) {
    {
      auto database = Database::open(file, clock.nowMs(), store::testing::FaultVfs::kName).value();
      // The counter belongs to the shared instance and goes on from round to round, so only its
      // growth proves that this import met the failing disk and did not fail for another reason.
      const int failuresBefore = fault.failures();
      fault.failWritesAfter(allowed);
      auto outcome = importBackup(*database, backupFile, ImportMode::Replace, kOwner, clock.nowMs());
      // Disarmed before the snapshot and the closing of the database, so that the failure touches
      // the import alone.
      fault.disarm();
      EXPECT_FALSE(outcome.success()) << "after " << allowed << " writes";
      EXPECT_GT(fault.failures(), failuresBefore) << "the disk failed during the import";
      EXPECT_EQ(snapshotOf(*database), before) << "after " << allowed << " writes";
    }
    // The inner block has closed the first connection by now, and this one opens the file without
    // the fault layer. It therefore sees what is on disk, where the check above sees the state
    // through the connection that failed.
    auto reopened = Database::open(file, clock.nowMs()).value();
    EXPECT_EQ(snapshotOf(*reopened), before) << "on disk, after " << allowed << " writes";
  }
}

}  // namespace
}  // namespace varlune::store::backup
