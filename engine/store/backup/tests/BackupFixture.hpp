// A store holding records of all eleven replicated collections (one script with a compressed content, one
// version, notes, preferences...), and helpers that read a whole store back for comparison.
#pragma once

#include "engine/store/ContentEncoding.hpp"
#include "engine/store/backup/BackupFile.hpp"
#include "engine/store/backup/BackupFormat.hpp"
#include "engine/store/backup/BackupImport.hpp"
#include "engine/store/backup/BackupWriter.hpp"
#include "engine/store/tests/StoreFixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varlune::store::backup::testing {

using store::testing::StoreTest;

// The default owner of the fixture's records. Tests that import as this same writer leave
// ownership untouched, so they can compare whole stores; a test of the hand-over fills the store
// with another owner instead.
inline constexpr const char* kOwner = "user-0a1b2c3d-4e5";

// A document long enough to be stored compressed, with characters beyond 255 and beyond 65535.
inline std::string longDocument() {
  // The text depends on nothing but the loop counter, so a test can call this again after a round
  // trip and compare the script's content with the result.
  std::string paragraphs;
  for (int i = 0; i < 200; ++i) {
    // The comma goes before each paragraph except the first, which keeps the joined text a valid
    // JSON array.
    if (i > 0) paragraphs += ",";
    paragraphs += R"({"type":"script-paragraph","scriptType":"action","children":[{"type":"text","text":"Scene )" +
                  std::to_string(i) + R"( – café, naïve 🎬 words"}]})";
  }
  return R"({"root":{"type":"root","children":[)" + paragraphs + "]}}";
}

// Fills the store through the record service. The assertions return only from the function or
// lambda they stand in: a refused save is reported as a failure, but the later saves and the
// calling test still run, so the first reported failure is the one to look at.
inline void fillStore(StoreServices& services, const std::string& owner = kOwner) {
  auto& records = services.records;
  const auto save = [&](Collection collection, Json fields) {
    auto saved = records.saveRecord(collection, fields);
    ASSERT_TRUE(saved.success()) << saved.error();
  };
  // Encoded once and shared: the script and its version below hold the same stored text.
  const EncodedContent content = compressIfBeneficial(longDocument());
  // The records below state isCompressed as true. If the encoder had kept the text plain, that
  // mark would be false and later decoding failures would point at the wrong place, so the fill
  // stops here.
  ASSERT_TRUE(content.isCompressed);
  save(Collection::Projects, {{"id", "project-11111111-aaa"}, {"name", "Drafts"}, {"isPrivate", true}, {"userId", owner}});
  // A project with deletedAt set. It is exported and counted like the other one, which is why the
  // tests expect two projects.
  save(Collection::Projects,
       {{"id", "project-22222222-bbb"}, {"name", "Trash"}, {"isPrivate", false}, {"userId", owner}, {"deletedAt", 5}});
  // The sizes come from the encoder's own statistics, so they agree with the stored content.
  save(Collection::Scripts, {{"id", "script-33333333-ccc"},
                             {"title", "Night Shift"},
                             {"projectId", "project-11111111-aaa"},
                             {"content", content.stored},
                             {"isCompressed", true},
                             {"originalSize", content.stats.originalSize},
                             {"compressedSize", content.stats.compressedSize},
                             {"isFavorite", true}});
  // A script without content, which checks that a record with absent optional fields passes
  // through export and import as it is.
  save(Collection::Scripts, {{"id", "script-44444444-ddd"}, {"title", "Empty"}, {"projectId", "project-22222222-bbb"}});
  // The version names its owner in createdBy, not userId, so a hand-over to another writer has a
  // second field to change.
  save(Collection::ScriptVersions, {{"id", "version-script-33333333-ccc-1-1000"},
                                    {"scriptId", "script-33333333-ccc"},
                                    {"versionNumber", 1},
                                    {"title", "First draft"},
                                    {"content", content.stored},
                                    {"isCompressed", true},
                                    {"createdAt", 1000},
                                    {"createdBy", owner},
                                    {"isAutoSave", false}});
  save(Collection::ScriptMetadata, {{"id", "metadata-script-33333333-ccc"},
                                    {"scriptId", "script-33333333-ccc"},
                                    {"title", "NIGHT SHIFT"},
                                    {"author", "A. Writer"},
                                    {"writtenBy", "Written by"}});
  save(Collection::Scenes, {{"id", "scene-55555555-eee"}, {"number", 1}, {"title", "INT. CAFÉ - NIGHT"},
                            {"documentOrder", 0}, {"scriptId", "script-33333333-ccc"}, {"characterIds", {"char-1"}},
                            {"color", "teal"}});
  save(Collection::Outlines, {{"id", "outline-66666666-fff"}, {"level", 1}, {"title", "ACT ONE"},
                              {"documentOrder", 1}, {"scriptId", "script-33333333-ccc"}});
  save(Collection::Characters, {{"id", "char-1"}, {"name", "MARA"}, {"scriptId", "script-33333333-ccc"}, {"color", "red"}});
  save(Collection::Locations, {{"id", "loc-1"}, {"name", "CAFÉ"}, {"scriptId", "script-33333333-ccc"}, {"color", "blue"}});
  save(Collection::Props, {{"id", "prop-1"}, {"name", "KEYS"}, {"scriptId", "script-33333333-ccc"}, {"color", "amber"}});
  // The quotes and the line break in the content need escaping in JSON. The createdBy here records
  // authorship, and an import for another writer leaves it alone.
  save(Collection::Notes, {{"id", "note-7b0f2c9e-8a51-4c43-9d2e-0f1a2b3c4d5e"},
                           {"scriptId", "script-33333333-ccc"},
                           {"content", "Tighten this \"beat\"\nplease"},
                           {"color", "yellow"},
                           {"inlineMarkId", "comment-1"},
                           {"createdBy", owner},
                           {"createdByName", "A. Writer"},
                           {"createdAt", 10},
                           {"updatedAt", 20}});
  // The identifier is built from the owner, giving prefs-user-0a1b2c3d-4e5 by default. An import
  // for another writer therefore has to change the identifier together with userId.
  save(Collection::UserPreferences, {{"id", std::string("prefs-") + owner}, {"userId", owner}, {"editorFontSize", 18}});
}

// Every record of the eleven lists, keyed by collection, in identifier order.
inline Json recordsOf(Database& database) {
  // The lists come from backupLists() and are keyed by the same member names the file uses, so the
  // result can be compared directly with the data object of a decoded backup.
  Json all = Json::object();
  for (const BackupList& list : backupLists()) {
    auto records = database.find(list.collection);
    EXPECT_TRUE(records.success());
    // A failed read has already been reported by the check above; the empty list only lets the
    // helper finish.
    all[std::string(list.member)] = records ? Json(*records) : Json::array();
  }
  return all;
}

// All of the store a failed import must leave alone: the eleven lists and the replication collections.
inline std::string snapshotOf(Database& database) {
  // The result is one text, so a single comparison covers every field of every record, the local
  // marks included. A record rewritten with a new time counts as a change.
  Json all = recordsOf(database);
  all["sync_queue"] = database.find(Collection::SyncQueue).value();
  all["sync_state"] = database.find(Collection::SyncState).value();
  return all.dump();
}

// Runs the real writer into memory and returns the compressed file, not the JSON. The check is an
// EXPECT because a function that returns a value cannot use ASSERT; after a failed export the
// caller gets whatever bytes had arrived.
inline std::string exportToText(Database& database, std::int64_t nowMs) {
  MemorySink sink;
  auto summary = writeBackup(database, sink, nowMs);
  EXPECT_TRUE(summary.success()) << (summary ? "" : summary.error());
  return sink.bytes();
}

}  // namespace varlune::store::backup::testing
