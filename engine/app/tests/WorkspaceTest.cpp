// Start-up and activation services: the anonymous user id, the first-run sample, the project tree, opening a
// script (an unreadable document included) and the caret and title page writes.
#include "engine/analysis/search/ScriptSearch.hpp"
#include "engine/app/EditorSaves.hpp"
#include "engine/app/SidebarSearchSource.hpp"
#include "engine/app/tests/AppFixture.hpp"

#include <regex>
#include <set>

namespace varlune::app {
namespace {

using store::Collection;
using testing::documentOf;

// The fixture adds no script of its own, because several tests depend on starting with an empty
// store: the sample project, for one, is made only for a writer without projects.
class WorkspaceTest : public testing::AppTest {};

TEST_F(WorkspaceTest, MakesTheAnonymousUserIdOnceAndKeepsIt) {
  auto first = services->workspace.anonymousUserId();
  ASSERT_TRUE(first.success()) << first.error();
  // regex_match must cover the whole string, so an id such as user-0a1b2c3d-4e5 passes while extra
  // characters at either end would fail.
  EXPECT_TRUE(std::regex_match(first.value(), std::regex("user-[0-9a-f]{8}-[0-9a-f]{3}"))) << first.value();
  EXPECT_EQ(services->workspace.anonymousUserId().value(), first.value());
  // Another connection to the same file (a second process) gets the same id.
  auto other = store::Database::open(folder.path() / "varlunedb.sqlite", clock.nowMs());
  ASSERT_TRUE(other.success());
  // The second set of services has its own connection and nothing in memory from the first, so an
  // equal id can only have come from the file.
  DataServices second(*other.value(), changes, clock, events);
  EXPECT_EQ(second.workspace.anonymousUserId().value(), first.value());
}

TEST_F(WorkspaceTest, CreatesTheSampleProjectExactlyOnce) {
  const std::string user = services->workspace.anonymousUserId().value();
  auto created = services->workspace.ensureSampleProject(user);
  ASSERT_TRUE(created.success()) << created.error();
  // An ASSERT, because the ids read below are null when nothing was created, and turning null into
  // a string would throw.
  ASSERT_EQ(created.value()["created"], true);
  auto again = services->workspace.ensureSampleProject(user);
  // When nothing is made, the answer keeps the same three keys with null ids, so a caller can read
  // them without first testing whether they exist.
  EXPECT_EQ(again.value(), (Json{{"created", false}, {"projectId", nullptr}, {"scriptId", nullptr}}));

  const std::string projectId = created.value()["projectId"];
  const std::string scriptId = created.value()["scriptId"];
  const Json project = database->get(Collection::Projects, projectId).value().value();
  EXPECT_EQ(project["name"], "Your First Project");
  EXPECT_EQ(project["isPrivate"], true);
  EXPECT_EQ(project["userId"], user);
  // One project in total shows that the second call did not create another one and then deny it.
  EXPECT_EQ(database->count(Collection::Projects).value(), 1u);

  auto loaded = services->activation.load(scriptId);
  // Loading has two outcomes to tell apart, a failed read and a script that does not exist, and
  // both must be ruled out before the value is used.
  ASSERT_TRUE(loaded.success() && loaded.value().has_value());
  const Json& script = *loaded.value();
  EXPECT_EQ(script["script"]["title"], "Untitled Screenplay");
  EXPECT_EQ(script["documentStatus"], "ok");
  std::vector<std::string> headings;
  for (const auto& scene : script["scenes"]) headings.push_back(scene["title"]);
  // The scenes are compared as an ordered list, so the sample's text and the order of the loaded
  // entities are checked together.
  EXPECT_EQ(headings, (std::vector<std::string>{
                          "INT. WRITER'S BRAIN - DAY", "INT. ANYWHERE - ANYTIME",
                          "INT. THE FEATURES TOUR - MOMENTARILY", "INT. PROJECT MANAGEMENT - THE ORGANIZATION",
                          "INT. SCRIPT CREATION - THE BIRTH OF ART", "INT. NOTES & COMMENTS - THE META LAYER",
                          "INT. FOCUS MODE - THE ZONE", "INT. EXPORT - SHOWTIME", "INT. REALITY - NOW"}));
  std::vector<std::string> speakers;
  for (const auto& character : script["characters"]) speakers.push_back(character["name"]);
  EXPECT_EQ(speakers.size(), 2u);
  EXPECT_NE(script["content"].get<std::string>().find("Don't panic. You're in Varlune now."), std::string::npos);
}

TEST_F(WorkspaceTest, GivesAWriterWhoseProjectsAreAllInTheTrashANewSample) {
  const std::string user = services->workspace.anonymousUserId().value();
  makeScript("script-old", "project-old", user);
  // One live project is enough to hold the sample back, even though the writer was never given
  // one. This refusal must also leave no mark behind, or the call after the trashing would be
  // refused as well.
  EXPECT_EQ(services->workspace.ensureSampleProject(user).value()["created"], false);
  ASSERT_TRUE(services->store.projects.softDeleteProject("project-old"));
  EXPECT_EQ(services->workspace.ensureSampleProject(user).value()["created"], true);
}

TEST_F(WorkspaceTest, LoadsTheTreeInDisplayOrderWithEachScriptsEntities) {
  makeScript("script-a", "project-a", "user-1");
  makeScript("script-b", "project-b", "user-1");
  makeScript("script-c", "project-b", "user-1");
  makeScript("script-t", "project-t", "user-1");
  // This project is saved directly because it has to be shared; with isPrivate false it belongs in
  // publicProjects and must not appear in the private list.
  ASSERT_TRUE(services->store.projects.saveProject({{"id", "project-p"}, {"name", "Shared"}, {"isPrivate", false},
                                                    {"userId", "user-1"}}));
  // Trashing a whole project and a single script inside a live one covers both levels at which the
  // tree has to leave things out.
  ASSERT_TRUE(services->store.projects.softDeleteProject("project-t"));
  ASSERT_TRUE(services->store.scripts.softDeleteScript("script-c"));
  ASSERT_TRUE(services->saveRoad.saveContent("script-b", documentOf({{"heading", "INT. HALL - DAY"},
                                                                      {"character", "ANN"},
                                                                      {"dialogue", "Hi."}}))
                  .success());
  // Only project-b is listed, so it moves ahead of project-a, which was made first and follows as
  // an unlisted project. The order is stored as text inside the preferences, hence the dump below;
  // loading the tree has to parse it again.
  const Json order{{"privateProjects", {"project-b"}}, {"publicProjects", Json::array()}, {"scripts", Json::object()}};
  ASSERT_TRUE(services->store.accessors.saveUserPreferences(
      {{"id", "prefs-user-1"}, {"userId", "user-1"}, {"uiOrder", order.dump()}}));

  auto tree = services->tree.load("user-1");
  ASSERT_TRUE(tree.success()) << tree.error();
  const Json& privateProjects = tree.value()["privateProjects"];
  ASSERT_EQ(privateProjects.size(), 2u) << "the trashed project is left out";
  EXPECT_EQ(privateProjects[0]["id"], "project-b") << "ordered by the display order";
  EXPECT_EQ(privateProjects[1]["id"], "project-a");
  ASSERT_EQ(privateProjects[0]["scripts"].size(), 1u) << "the trashed script is left out";
  const Json& script = privateProjects[0]["scripts"][0];
  EXPECT_EQ(script["scenes"][0]["title"], "INT. HALL - DAY");
  // The characters are nested in their scene, while the locations checked next hang on the script
  // itself.
  EXPECT_EQ(script["scenes"][0]["characters"][0]["name"], "ANN");
  EXPECT_EQ(script["locations"][0]["name"], "HALL");
  EXPECT_EQ(tree.value()["publicProjects"][0]["id"], "project-p");
}

TEST_F(WorkspaceTest, SearchesEveryProjectTheSidebarShows) {
  const std::string anonymous = services->workspace.anonymousUserId().value();
  makeScript("script-mine", "project-mine", anonymous);
  makeScript("script-other", "project-other", "account-1");  // left by an account that signed out
  for (const char* id : {"script-mine", "script-other"}) {
    ASSERT_TRUE(services->saveRoad.saveContent(id, documentOf({{"action", "The lighthouse keeper waits."}})).success());
  }
  const auto scriptsFound = [&](const std::string& userId) {
    SidebarSearchSource source(*database, services->store.contents);
    analysis::SearchRequest request;
    request.query = "lighthouse";
    request.userId = userId;
    request.limit = 10;
    // The cache is local to the call, so no search here can be answered from what an earlier
    // user's search read.
    analysis::FoldedTextCache texts{analysis::kFoldedTextBytes};
    std::set<std::string> ids;
    for (const auto& result : analysis::searchScripts(source, texts, request)) ids.insert(result.scriptId);
    return ids;
  };
  // The expected ids are collected from the tree itself, so the test ties the search to what the
  // sidebar lists and fails if the two rules drift apart.
  std::set<std::string> sidebar;
  const Json tree = services->tree.load(anonymous).value();
  for (const auto& project : tree["privateProjects"]) {
    for (const auto& script : project["scripts"]) sidebar.insert(script["id"].get<std::string>());
  }
  EXPECT_EQ(scriptsFound(anonymous), sidebar);
  // The literal set is needed as well: if the tree and the search both came back empty, the
  // comparison above would still pass.
  EXPECT_EQ(scriptsFound(anonymous), (std::set<std::string>{"script-mine", "script-other"}));
  EXPECT_EQ(scriptsFound("account-1"), std::set<std::string>{"script-other"}) << "an account sees its own";
}

TEST_F(WorkspaceTest, OrdersByTheOrderListThenByReadOrder) {
  const struct {
    // Listed records come first in the list's order, and the others follow in the order they were
    // read: c, a puts b last. An id that matches no record, such as x, is skipped, and a null
    // order acts like an empty one.
    Json order;
    std::vector<std::string> expected;
  } cases[] = {
      {Json::array(), {"a", "b", "c"}},
      {Json::array({"c", "a"}), {"c", "a", "b"}},
      {Json::array({"x", "b"}), {"b", "a", "c"}},
      {Json(nullptr), {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    // The records are built afresh for each case because applyDisplayOrder rearranges the vector
    // it is given.
    std::vector<Json> records{{{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}};
    applyDisplayOrder(records, c.order);
    std::vector<std::string> ids;
    for (const auto& record : records) ids.push_back(record["id"]);
    EXPECT_EQ(ids, c.expected) << c.order.dump();
  }
}

TEST_F(WorkspaceTest, OpensAScriptWithItsTitlePageAndCaret) {
  makeScript("script-1");
  auto opened = services->activation.load("script-1");
  ASSERT_TRUE(opened.success() && opened.value().has_value());
  EXPECT_EQ((*opened.value())["titlePage"], defaultTitlePage("Pilot"));
  // This flag is what separates a title page filled with defaults from one the writer has saved;
  // the titlePage value alone does not tell.
  EXPECT_EQ((*opened.value())["hasTitlePageRecord"], false);
  EXPECT_EQ((*opened.value())["content"], "");
  EXPECT_EQ((*opened.value())["cursorPosition"], nullptr);
  EXPECT_FALSE(database->get(Collection::ScriptMetadata, "metadata-script-1").value().has_value())
      << "opening writes nothing";

  // The caret is kept as text and must come back unchanged, as the comparison after reopening
  // shows.
  const std::string caret = R"({"anchorPath":[0,0],"anchorOffset":3,"focusPath":[0,0],"focusOffset":3})";
  ASSERT_TRUE(services->edits.saveCursor("script-1", caret).success());
  // Only two of the seven fields are given; the reopened title page must still have all seven,
  // with the rest empty.
  auto saved = services->edits.saveTitlePage("script-1", {{"title", "PILOT"}, {"contactInfo", "a@b.c\n555"}});
  ASSERT_TRUE(saved.success()) << saved.error();
  EXPECT_EQ(saved.value()["id"], "metadata-script-1");

  // Both writes are read back together, which shows that saving the title page did not lose the
  // caret saved just before it.
  const Json reopened = *services->activation.load("script-1").value();
  EXPECT_EQ(reopened["cursorPosition"], caret);
  EXPECT_EQ(reopened["hasTitlePageRecord"], true);
  EXPECT_EQ(reopened["titlePage"],
            (Json{{"title", "PILOT"}, {"author", ""}, {"writtenBy", ""}, {"basedOn", ""}, {"draftDate", ""},
                  {"copyright", ""}, {"contactInfo", "a@b.c\n555"}}));

  EXPECT_EQ(services->edits.saveCursor("script-404", caret).error(), "Script not found");
  EXPECT_EQ(services->edits.saveTitlePage("script-404", Json::object()).error(), "Script not found");
  // A value that is not text is refused, even for a script that exists.
  EXPECT_FALSE(services->edits.saveTitlePage("script-1", {{"author", 7}}).success());
  // An unknown script is an error for the two writes above but not for loading, which succeeds and
  // returns no value.
  EXPECT_FALSE(services->activation.load("script-404").value().has_value());
}

TEST_F(WorkspaceTest, ReportsAStoredDocumentThatCannotBeReadInsteadOfAnEmptyOne) {
  makeScript("script-1");
  const struct {
    const char* name;
    Json fields;
  } cases[] = {
      {"compressed text that does not decode", {{"content", "\x01\x02 not lz"}, {"isCompressed", true}}},
      {"plain text that is not a document", {{"content", "{\"root\": [1,"}, {"isCompressed", false}}},
  };
  // All cases reuse script-1. Each sets both the content and the compression flag, so nothing of
  // the previous case remains to influence the next.
  for (const auto& c : cases) {
    Json fields = c.fields;
    fields["id"] = "script-1";
    ASSERT_TRUE(services->store.records.saveRecord(Collection::Scripts, fields)) << c.name;
    const Json opened = *services->activation.load("script-1").value();
    EXPECT_EQ(opened["documentStatus"], "unreadable") << c.name;
    // Empty content is also what a new script has, as the test above shows, so the status is the
    // only thing that keeps an unreadable script from being taken for a blank one.
    EXPECT_EQ(opened["content"], "") << c.name;
    EXPECT_FALSE(opened["documentError"].get<std::string>().empty()) << c.name;
  }
}

TEST_F(WorkspaceTest, HandsTheEditorOnlyWhatTheEngineAcceptsAndNeverSavesOverWhatItRefused) {
  makeScript("script-1");
  const struct {
    const char* name;
    std::string stored;
    const char* status;
    std::string shown;  // the content handed over, or the start of the reason
  } cases[] = {
      {"written by the program: handed over as it is", documentOf({{"heading", "INT. HALL"}}), "ok",
       documentOf({{"heading", "INT. HALL"}})},
      {"a paragraph without its element type: an action, every word kept",
       R"({"root":{"type":"root","children":[{"type":"script-paragraph","children":[{"type":"text","text":"Rain."}]}]}})",
       "ok", documentOf({{"action", "Rain."}})},
      {"an unknown block: refused with the cause alone",
       R"({"root":{"type":"root","children":[{"type":"image","children":[]}]}})", "unreadable",
       "unknown node type \"image\" at root.children[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is written straight into the record because the save road would refuse the unknown
    // block and could not set up the last case.
    ASSERT_TRUE(services->store.records.saveRecord(
        Collection::Scripts, {{"id", "script-1"}, {"content", c.stored}, {"isCompressed", false}}));
    const Json opened = *readForEditor(*services, "script-1").value();
    EXPECT_EQ(opened["documentStatus"], c.status);
    // A readable script ends its case here. For the paragraph without an element type, the content
    // handed over is the completed document and not the stored text, so the comparison is with
    // shown.
    if (opened["documentStatus"] == "ok") {
      EXPECT_EQ(opened["content"], c.shown);
      continue;
    }
    EXPECT_EQ(opened["documentError"], c.shown) << "the reason, not a sentence repeating the notice";
    // A save of the script now open read-only: the stored text stays, the save's text is kept as a version.
    auto saved = saveEditorContent(*services, "script-1", documentOf({{"action", "typed"}}));
    ASSERT_TRUE(saved.success()) << saved.error();
    EXPECT_EQ(saved.value()["superseded"], true);
    // The unreadable text must remain exactly as it was, since overwriting it would destroy the
    // only copy of what the writer had.
    EXPECT_EQ(database->get(Collection::Scripts, "script-1").value().value()["content"], c.stored);
    // The rows share one script and its versions, so the count of one holds because a single row
    // is refused.
    EXPECT_EQ(titlesOf(Collection::ScriptVersions, "script-1").size(), 1u);
  }
}

}  // namespace
}  // namespace varlune::app
