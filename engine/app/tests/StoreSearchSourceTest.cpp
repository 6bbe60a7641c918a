// Search over a real database file: records written through the store, compressed content decoded by the content
// manager, trashed and resolved records left out.
#include "engine/analysis/search/ScriptSearch.hpp"
#include "engine/app/StoreSearchSource.hpp"
#include "engine/analysis/tests/DocumentBuilder.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/tests/StoreFixture.hpp"

#include "engine/store/KeyValueStore.hpp"

#include <gtest/gtest.h>

#include <set>

namespace varlune::app {
namespace {

using namespace analysis;

using namespace testing;
using store::Collection;
using store::Json;

// Works on the database directly, without the change queue or the application's services, so the
// helpers below build whole records themselves.
class StoreSearchSourceTest : public ::testing::Test {
 protected:
  StoreSearchSourceTest() {
    auto opened = store::Database::open(folder.path() / "search.sqlite", clock.nowMs());
    if (!opened) throw std::runtime_error(opened.error());
    database = std::move(opened).value();
  }

  // The record is taken by value because the sync fields are added to it here, which spares the
  // helpers from repeating them.
  void put(Collection collection, Json record) {
    record["syncStatus"] = "pending";
    record["localModifiedAt"] = clock.nowMs();
    const auto outcome = database->write([&](store::Writer& writer) { writer.put(collection, record); });
    // A failed ASSERT returns from this helper only, not from the test that called it; the test is
    // marked as failed but runs on.
    ASSERT_TRUE(outcome.status.success()) << outcome.status.error();
  }
  void project(const std::string& id, const std::string& userId, bool trashed = false) {
    Json record{{"id", id}, {"name", "Project " + id}, {"isPrivate", true}, {"userId", userId}};
    // Being in the trash is nothing more than having a deletedAt. The field is left out altogether
    // for a live project, not set to null.
    if (trashed) record["deletedAt"] = clock.nowMs();
    put(Collection::Projects, record);
  }
  void script(const std::string& id, const std::string& projectId, const document::Document& document) {
    // Whether the text ends up compressed depends on the text, so the flag has to be stored beside
    // it for a reader to know how to decode it. Calling this helper again with the same id
    // replaces the script, which the last test relies on.
    const store::EncodedContent encoded = store::compressIfBeneficial(document::writeDocument(document));
    put(Collection::Scripts, Json{{"id", id}, {"title", "Script " + id}, {"projectId", projectId},
                                  {"content", encoded.stored}, {"isCompressed", encoded.isCompressed}});
  }
  void note(const std::string& id, const std::string& scriptId, const std::string& content, bool resolved) {
    put(Collection::Notes, Json{{"id", id}, {"scriptId", scriptId}, {"content", content}, {"color", "yellow"},
                                {"inlineMarkId", "comment-" + id}, {"createdBy", "user-1"},
                                {"createdByName", "Writer"}, {"createdAt", clock.nowMs()},
                                {"updatedAt", clock.nowMs()}, {"isResolved", resolved}});
  }

  store::testing::TempFolder folder;
  ManualScheduler clock;
  std::unique_ptr<store::Database> database;
  // The content manager and the folded text cache belong to the fixture, so they outlive the
  // individual search sources. That is what lets a test find out whether a later search is
  // answered from text kept by an earlier one.
  store::ContentManager content{clock};
  FoldedTextCache texts{kFoldedTextBytes};
};

TEST_F(StoreSearchSourceTest, SearchesTheUsersScriptsAndOpenComments) {
  project("project-a", "user-1");
  project("project-b", "user-2");
  project("project-c", "user-1", /*trashed=*/true);
  document::Document large;
  // A long, repetitive text gives the compression something to gain; the ASSERT on isCompressed
  // below confirms that it did. These blocks take positions 0 to 149, which puts the lighthouse
  // heading at 150.
  for (int i = 0; i < 150; ++i) large.blocks.push_back(action("A long stretch of action number " + std::to_string(i)));
  large.blocks.push_back(heading("INT. LIGHTHOUSE - NIGHT"));
  script("script-big", "project-a", large);
  script("script-small", "project-a", doc({heading("EXT. LIGHTHOUSE - DAY")}));
  // This script and the next contain the searched word too, so if either another user's project or
  // a trashed one were searched, there would be more than three results.
  script("script-other-user", "project-b", doc({heading("INT. LIGHTHOUSE")}));
  script("script-in-trash", "project-c", doc({heading("INT. LIGHTHOUSE")}));
  note("note-open", "script-small", "Is the lighthouse lit?", false);
  note("note-done", "script-small", "Lighthouse fixed", true);

  auto stored = database->get(Collection::Scripts, "script-big");
  // There are two layers to check, whether the read succeeded and whether the record exists, hence
  // the double dereference on the next line.
  ASSERT_TRUE(stored && stored->has_value());
  ASSERT_TRUE((**stored)["isCompressed"].get<bool>());  // the big script really is stored compressed

  StoreSearchSource source(*database, content);
  // The query mixes upper and lower case while the headings are in capitals and the note is mostly
  // in small letters, so a match shows that case is ignored.
  const auto results = searchScripts(source, texts, {"LightHouse", "user-1", 30, "script-small"});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].id, "script-script-small-5");  // the active script first
  EXPECT_EQ(results[1].id, "note-note-open");         // then its comment; the resolved one is left out
  EXPECT_EQ(results.at(2).scriptId, "script-big");
  EXPECT_EQ(results.at(2).title, "INT. LIGHTHOUSE - NIGHT");
  // The match index counts blocks, not characters: the 150 action blocks come before the heading.
  EXPECT_EQ(results.at(2).matchIndex, 150);
  EXPECT_EQ(results.at(2).projectName, "Project project-a");
}

// The anonymous writer's sidebar lists every local project, whoever owns it; search must cover the same list,
// while an account still sees only its own.
TEST_F(StoreSearchSourceTest, TheAnonymousWriterSearchesEveryLocalProject) {
  // What makes user-anon the anonymous writer is this stored value, not the form of the id. The
  // same search for user-account stays limited to that account's project.
  ASSERT_TRUE(store::KeyValueStore(*database).set(store::KeyValueStore::kAnonymousUserIdKey, "user-anon").success());
  project("project-mine", "user-anon");
  project("project-account", "user-account");
  project("project-trashed", "user-account", /*trashed=*/true);
  script("script-mine", "project-mine", doc({heading("INT. SIGNAL BOX - NIGHT")}));
  script("script-account", "project-account", doc({heading("EXT. SIGNAL BOX - DAY")}));
  script("script-trashed", "project-trashed", doc({heading("INT. SIGNAL BOX")}));

  const auto scriptsFound = [&](const std::string& userId) {
    // Each call gets a new source but shares the fixture's texts. The anonymous search runs first
    // and reads both scripts, so the account's search afterwards also shows that kept text does
    // not widen what a user may find.
    StoreSearchSource source(*database, content);
    std::set<std::string> ids;
    for (const auto& result : searchScripts(source, texts, {"signal box", userId, 30, ""})) ids.insert(result.scriptId);
    return ids;
  };
  EXPECT_EQ(scriptsFound("user-anon"), (std::set<std::string>{"script-mine", "script-account"}));
  EXPECT_EQ(scriptsFound("user-account"), (std::set<std::string>{"script-account"}));
}

// A script's kept folded text answers later searches only while its stored content is unchanged.
TEST_F(StoreSearchSourceTest, AChangedScriptIsReadAgain) {
  project("project-a", "user-1");
  script("script-edited", "project-a", doc({heading("INT. OLD MILL - DAY")}));
  const auto count = [&](const std::string& query) {
    // The source is made anew for each search, so only the shared texts could still hold the old
    // wording.
    StoreSearchSource source(*database, content);
    return searchScripts(source, texts, {query, "user-1", 30, ""}).size();
  };
  EXPECT_EQ(count("old mill"), 1u);
  // Finding nothing here makes the later hit meaningful: the new words cannot have been there
  // before the edit.
  EXPECT_EQ(count("new bakery"), 0u);
  // The test does not move the clock between the two writes, so it sets up no later modification
  // time for the search to go by; what differs is the content.
  script("script-edited", "project-a", doc({heading("INT. NEW BAKERY - DAY")}));
  EXPECT_EQ(count("new bakery"), 1u);
  // Checking that the old words are gone rules out that the new text was merely added beside the
  // old one.
  EXPECT_EQ(count("old mill"), 0u);
}

}  // namespace
}  // namespace varlune::app
