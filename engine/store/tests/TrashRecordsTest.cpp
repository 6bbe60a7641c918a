// The trash in one read and emptied in one transaction, on a real database file, for a table of trees.
#include "engine/store/tests/StoreFixture.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace varlune::store {
namespace {

using testing::StoreTest;

// The build step uses the id as the project's name too, so an expected project name in a case is
// simply a project id.
struct ProjectSpec {
  std::string id;
  std::string userId;
  bool trashed;
};

// The flag asks for a soft delete of the script itself. It has no effect when the script's project
// is trashed, because the build step then leaves the script to the project's own delete. The
// project id may also name an entry of the gone projects.
struct ScriptSpec {
  std::string id;
  std::string projectId;
  bool trashed;
};

// One tree of projects and scripts with the trash expected from it. The expectations are those of
// user "u1", the account every case is read as, so a project of "u2" may be trashed and still be
// missing from them.
struct TrashCase {
  std::string description;
  std::vector<ProjectSpec> projects;
  std::vector<ScriptSpec> scripts;
  // Project ids removed for good before the trash is read (their scripts stay behind, as a pull may leave them).
  std::vector<std::string> goneProjects;
  // Expected: trashed project -> its script ids; loose trashed script -> the project name shown with it.
  std::map<std::string, std::set<std::string>> trashedProjects;
  std::map<std::string, std::string> trashedScripts;
};

// The list is a function-local static, built on the first call, so it is ready whenever the suite
// below is instantiated. Test names come from positions in this list: inserting a case in the
// middle renames those after it.
const std::vector<TrashCase>& cases() {
  static const std::vector<TrashCase> all{
      {"an empty store has an empty trash", {}, {}, {}, {}, {}},
      {"a trashed project lists all its scripts, and none of them is also a loose entry",
       {{"p1", "u1", true}, {"p2", "u1", false}},
       {{"s1", "p1", true}, {"s2", "p1", true}, {"s3", "p2", false}},
       {},
       {{"p1", {"s1", "s2"}}},
       {}},
      {"trashed scripts of live projects carry their project's name",
       {{"p1", "u1", false}, {"p2", "u1", false}},
       {{"s1", "p1", true}, {"s2", "p1", false}, {"s3", "p2", true}},
       {},
       {},
       {{"s1", "p1"}, {"s3", "p2"}}},
      {"a script whose project record is gone is listed under \"Deleted Project\"",
       {{"p1", "u1", false}},
       {{"s1", "p1", true}, {"s2", "lost", true}},
       {"lost"},
       {},
       {{"s1", "p1"}, {"s2", "Deleted Project"}}},
      {"another account's trashed project is not listed, its trashed script names it",
       {{"p1", "u1", true}, {"p2", "u2", true}},
       {{"s1", "p1", true}, {"s2", "p2", true}},
       {},
       {{"p1", {"s1"}}},
       {{"s2", "p2"}}},
      {"a trashed project without scripts is listed with none",
       {{"p1", "u1", true}},
       {},
       {},
       {{"p1", {}}},
       {}},
  };
  return all;
}

class TrashRecordsTest : public StoreTest, public ::testing::WithParamInterface<TrashCase> {
 protected:
  // Builds the tree in stages: all records are first saved live, then projects are trashed, then
  // single scripts, and the gone projects are removed last. Scripts are thus saved and trashed
  // while their project still exists. The function returns void because the ASSERT macros need
  // that.
  void build(const TrashCase& tree) {
    for (const auto& project : tree.projects) {
      ASSERT_TRUE(services->projects.saveProject(
          {{"id", project.id}, {"name", project.id}, {"isPrivate", true}, {"userId", project.userId}}));
    }
    for (const auto& project : tree.goneProjects) {
      ASSERT_TRUE(services->projects.saveProject(
          {{"id", project}, {"name", project}, {"isPrivate", true}, {"userId", "u1"}}));
    }
    // The script gets a content field so that the test's check for its absence in the trash
    // listing means something.
    for (const auto& script : tree.scripts) {
      ASSERT_TRUE(services->scripts.saveScript(
          {{"id", script.id}, {"title", script.id}, {"projectId", script.projectId}, {"content", "{}"}}));
      // Every script has a dependent record, so that emptying is seen to take them along.
      ASSERT_TRUE(services->records.saveRecord(
          Collection::Scenes,
          {{"id", "scene-" + script.id}, {"scriptId", script.id}, {"number", 1}, {"title", "INT. ROOM"}, {"documentOrder", 0}}));
    }
    for (const auto& project : tree.projects) {
      if (project.trashed) {
        ASSERT_TRUE(services->projects.softDeleteProject(project.id));
      }
    }
    for (const auto& script : tree.scripts) {
      // A script under a trashed project is not soft-deleted by itself. In the case with two
      // accounts only p2 is trashed here, yet its script s2 is expected in the trash, so deleting
      // a project has to take its scripts with it.
      const bool inTrashedProject = std::ranges::any_of(
          tree.projects, [&](const ProjectSpec& p) { return p.id == script.projectId && p.trashed; });
      if (script.trashed && !inTrashedProject) {
        ASSERT_TRUE(services->scripts.softDeleteScript(script.id));
      }
    }
    // Removes the project record alone and not its scripts, which leaves s2 pointing at "lost"
    // with no project to take a name from.
    for (const auto& project : tree.goneProjects) {
      ASSERT_TRUE(services->records.removeRecord(Collection::Projects, project));
    }
  }
};

// Reads the trash as "u1", compares it with the case, then empties exactly the ids that were
// listed and checks the records and the change entries left behind.
TEST_P(TrashRecordsTest, ReadsTheTrashAndEmptiesItInOneTransaction) {
  const TrashCase& tree = GetParam();
  build(tree);
  clock.advance(1000);

  auto trash = services->trash.loadTrash("u1");
  ASSERT_TRUE(trash) << trash.error();
  std::map<std::string, std::set<std::string>> projects;
  std::vector<std::string> projectIds;
  for (const Json& project : trash.value()["trashedProjects"]) {
    EXPECT_GT(project["deletedAt"].get<std::int64_t>(), 0);
    // The subscript creates the entry even if the loop after it adds nothing, so a project without
    // scripts compares equal to an expected empty set.
    auto& ids = projects[project["id"].get<std::string>()];
    for (const Json& script : project["scripts"]) ids.insert(script["id"].get<std::string>());
    projectIds.push_back(project["id"].get<std::string>());
  }
  std::map<std::string, std::string> scripts;
  std::vector<std::string> scriptIds;
  for (const Json& script : trash.value()["trashedScripts"]) {
    EXPECT_FALSE(script.contains("content"));
    scripts[script["id"].get<std::string>()] = script["projectName"].get<std::string>();
    scriptIds.push_back(script["id"].get<std::string>());
  }
  EXPECT_EQ(projects, tree.trashedProjects);
  EXPECT_EQ(scripts, tree.trashedScripts);

  // Drops the entries recorded while the tree was built, so that the counts at the end cover only
  // what emptying the trash recorded.
  changes.items.clear();
  auto emptied = services->trash.emptyTrash(projectIds, scriptIds);
  ASSERT_TRUE(emptied) << emptied.error();
  EXPECT_EQ(emptied->projects, tree.trashedProjects.size());

  auto after = services->trash.loadTrash("u1");
  ASSERT_TRUE(after);
  EXPECT_TRUE(after.value()["trashedProjects"].empty());
  EXPECT_TRUE(after.value()["trashedScripts"].empty());
  // Deleted with their dependents, each with a delete entry for the cloud; everything live is untouched.
  std::set<std::string> removed;
  // Collects the scripts of trashed projects and the loose ones alike, since both kinds must be
  // gone afterwards.
  for (const auto& [project, ids] : tree.trashedProjects) removed.insert(ids.begin(), ids.end());
  for (const auto& [script, name] : tree.trashedScripts) removed.insert(script);
  for (const auto& script : tree.scripts) {
    const bool gone = removed.contains(script.id);
    EXPECT_EQ(database->get(Collection::Scripts, script.id).value().has_value(), !gone) << script.id;
    EXPECT_EQ(database->get(Collection::Scenes, "scene-" + script.id).value().has_value(), !gone) << script.id;
  }
  std::size_t deletes = 0;
  for (const auto& item : changes.items) deletes += item.operation == ChangeOperation::Delete ? 1 : 0;
  // Equal counts mean that emptying recorded no create or update entry.
  EXPECT_EQ(deletes, changes.items.size());
  // Each removed script accounts for two deletes, its own and its scene's, and each project for
  // one. For p1 with s1 and s2 that is 2 * 2 + 1 = 5.
  EXPECT_EQ(deletes, removed.size() * 2 + tree.trashedProjects.size());
}

// Names each case by its index, as in Tree0, because the descriptions hold spaces and punctuation
// that GoogleTest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Trees, TrashRecordsTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return "Tree" + std::to_string(info.index); });

// A separate fixture without a parameter, since TEST_F cannot be used with the parameterised one
// above.
class TrashEmptyingTest : public StoreTest {};

TEST_F(TrashEmptyingTest, LeavesWhatCameOutOfTheTrashMeanwhile) {
  ASSERT_TRUE(services->projects.saveProject({{"id", "p1"}, {"name", "A"}, {"isPrivate", true}, {"userId", "u1"}}));
  ASSERT_TRUE(services->projects.saveProject({{"id", "p2"}, {"name", "B"}, {"isPrivate", true}, {"userId", "u1"}}));
  ASSERT_TRUE(services->scripts.saveScript({{"id", "s1"}, {"title", "S1"}, {"projectId", "p1"}}));
  ASSERT_TRUE(services->scripts.saveScript({{"id", "s2"}, {"title", "S2"}, {"projectId", "p2"}}));
  ASSERT_TRUE(services->scripts.softDeleteScript("s1"));
  ASSERT_TRUE(services->projects.softDeleteProject("p2"));
  // The writer's list is older than the store: both came back before "Empty Trash" ran.
  ASSERT_TRUE(services->scripts.restoreScriptRecord("s1").success);
  // s2 went to the trash through p2, and restoring it is expected to bring p2 back as well: the
  // project is never restored directly, yet must survive below.
  ASSERT_TRUE(services->scripts.restoreScriptRecord("s2").success);

  auto emptied = services->trash.emptyTrash({"p2"}, {"s1"});
  ASSERT_TRUE(emptied);
  // Ids that are no longer in the trash are passed over, not treated as errors: the call succeeds
  // and counts zero.
  EXPECT_EQ(emptied->projects, 0u);
  EXPECT_EQ(emptied->scripts, 0u);
  for (const char* id : {"s1", "s2"}) EXPECT_TRUE(database->get(Collection::Scripts, id).value().has_value()) << id;
  EXPECT_TRUE(database->get(Collection::Projects, "p2").value().has_value());
}

TEST_F(TrashEmptyingTest, TheAnonymousWriterSeesTheTrashOfEveryProject) {
  // Makes "anon-1" the store's anonymous user. The project belongs to "imported", so it can be
  // listed only because the reader is anonymous; a signed-in reader sees no project of another
  // account, as the cases above show.
  ASSERT_TRUE(services->values.set(KeyValueStore::kAnonymousUserIdKey, "anon-1"));
  ASSERT_TRUE(services->projects.saveProject({{"id", "p1"}, {"name", "A"}, {"isPrivate", true}, {"userId", "imported"}}));
  ASSERT_TRUE(services->projects.softDeleteProject("p1"));
  auto trash = services->trash.loadTrash("anon-1");
  ASSERT_TRUE(trash);
  // Stops the test on an empty list, before the next line indexes into it.
  ASSERT_EQ(trash.value()["trashedProjects"].size(), 1u);
  EXPECT_EQ(trash.value()["trashedProjects"][0]["name"], "A");
}

}  // namespace
}  // namespace varlune::store
