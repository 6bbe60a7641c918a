// Projects and scripts: content through the encoding, the trash, restoring, deleting for good.
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/tests/StoreFixture.hpp"

namespace varlune::store {
namespace {

using testing::StoreTest;

// Works through the fixture's services and looks at the outcome in the database below them. The
// ASSERT in a helper returns from that helper alone: a failed save marks the test as failed, but
// the test body carries on with its next line.
class ProjectScriptRecordsTest : public StoreTest {
 protected:
  void addProject(const std::string& id, const std::string& userId) {
    ASSERT_TRUE(services->projects.saveProject({{"id", id}, {"name", id}, {"isPrivate", false}, {"userId", userId}}));
  }
  void addScript(const std::string& id, const std::string& projectId, const std::string& content = "") {
    Json fields{{"id", id}, {"title", id}, {"projectId", projectId}};
    // Empty content leaves the field out instead of storing an empty string, so such a script is
    // saved as one that brings no content.
    if (!content.empty()) fields["content"] = content;
    ASSERT_TRUE(services->scripts.saveScript(fields));
  }
  // Reads the record past the services, so content appears in its stored, encoded form and trashed
  // records are visible too. A missing record comes back as a null Json.
  Json stored(Collection collection, const std::string& id) {
    return database->get(collection, id).value().value_or(Json());
  }
};

// Builds a long, repetitive text: 400 entries of 70 bytes plus 21 in front and 3 behind, 28,024 in
// all. The tests treat it as opaque text and compare it byte for byte.
std::string largeDocument() {
  std::string text = R"({"root":{"children":[)";
  for (int i = 0; i < 400; ++i) text += R"({"type":"script-paragraph","scriptType":"action","text":"She waits."},)";
  return text + "]}}";
}

TEST_F(ProjectScriptRecordsTest, SavesContentEncodedAndLoadsItDecoded) {
  addProject("project-1", "user-1");
  // Fields with neither id nor projectId are refused by an exception, not by a failed result as a
  // refused write would be.
  EXPECT_THROW((void)services->scripts.saveScript({{"title", "x"}}), std::invalid_argument);
  const std::string content = largeDocument();
  addScript("script-1", "project-1", content);
  const Json record = stored(Collection::Scripts, "script-1");
  EXPECT_TRUE(record["isCompressed"].get<bool>());
  // Both sizes count UTF-8 bytes. For this ASCII text that equals its characters, but the
  // compressed form consists of code units that can take up to three bytes each, so its size is
  // not its number of units.
  EXPECT_EQ(record["originalSize"], content.size());
  EXPECT_EQ(record["compressedSize"], record["content"].get<std::string>().size());
  EXPECT_EQ(services->scripts.loadScriptRecord("script-1").value()["content"], content);

  // Saving without content keeps the stored content.
  ASSERT_TRUE(services->scripts.saveScript({{"id", "script-1"}, {"cursorPosition", "{}"}}));
  EXPECT_EQ(services->scripts.loadScriptRecord("script-1").value()["content"], content);

  // Replication replaces the stored content behind the services' back: the next load shows the new text.
  const std::string replicated = largeDocument() + " ";
  // Swaps the content alone: isCompressed stays true and both size fields keep the values of the
  // earlier text. The load below must therefore decode what is stored now, relying neither on
  // those sizes nor on a text remembered from the load before.
  ASSERT_TRUE(database->write([&](Writer& writer) {
    Json changed = stored(Collection::Scripts, "script-1");
    changed["content"] = compressText(replicated);
    writer.put(Collection::Scripts, changed);
  }).status);
  EXPECT_EQ(services->scripts.loadScriptRecord("script-1").value()["content"], replicated);

  // A compressed content that cannot be decoded makes the script unreadable, not wrong.
  ASSERT_TRUE(database->write([&](Writer& writer) {
    Json changed = stored(Collection::Scripts, "script-1");
    // Forty bytes cover a small part of the compressed text and cut off its end code, so decoding
    // runs out of input.
    changed["content"] = compressText(replicated).substr(0, 40);
    writer.put(Collection::Scripts, changed);
  }).status);
  // Damaged content and an unknown id both give an empty result; a caller cannot tell them apart
  // by it.
  EXPECT_FALSE(services->scripts.loadScriptRecord("script-1").has_value());
  EXPECT_FALSE(services->scripts.loadScriptRecord("script-none").has_value());
}

TEST_F(ProjectScriptRecordsTest, TrashingAProjectStampsAllItsScriptsWithOneTime) {
  changes.items.clear();
  addProject("project-1", "user-1");
  addScript("script-a", "project-1");
  addScript("script-b", "project-1");
  // Moving the clock gives script-b a stamp of its own, 10 ms before the project's. Trashing the
  // project must then overwrite that stamp, which would go unnoticed if both happened at the same
  // time.
  clock.advance(10);
  ASSERT_TRUE(services->scripts.softDeleteScript("script-b"));
  EXPECT_FALSE(services->scripts.softDeleteScript("script-none"));
  clock.advance(10);
  ASSERT_TRUE(services->projects.softDeleteProject("project-1"));
  const auto stamp = clock.nowMs();
  EXPECT_EQ(stored(Collection::Projects, "project-1")["deletedAt"], stamp);
  EXPECT_EQ(stored(Collection::Scripts, "script-a")["deletedAt"], stamp);
  EXPECT_EQ(stored(Collection::Scripts, "script-b")["deletedAt"], stamp);
  EXPECT_EQ(changes.items.back().collection, "projects");  // the project's entry comes after its scripts'
  EXPECT_EQ(changes.items.back().data.value()["deletedAt"], stamp);

  EXPECT_TRUE(services->projects.loadProjects("user-1").empty());
  EXPECT_EQ(services->projects.loadTrashedProjects("user-1").size(), 1u);
  EXPECT_EQ(services->scripts.loadTrashedScripts().size(), 2u);
  // loadScripts leaves trashed scripts out while loadAllScripts counts them, so the same project
  // shows zero and two.
  EXPECT_TRUE(services->scripts.loadScripts("project-1").empty());
  EXPECT_EQ(services->scripts.loadAllScripts("project-1").size(), 2u);
  EXPECT_TRUE(services->scripts.loadTrashedScript("script-a").has_value());
}

TEST_F(ProjectScriptRecordsTest, RestoringBringsBackOrRecreatesTheParentProject) {
  addProject("project-1", "user-1");
  addScript("script-a", "project-1");
  addScript("script-b", "project-1");
  ASSERT_TRUE(services->projects.softDeleteProject("project-1"));
  // The parent is in the trash here, so restoring one script has to bring the project back as
  // well; otherwise the script would belong to a project that normal loading hides.
  const RestoreOutcome fromTrash = services->scripts.restoreScriptRecord("script-a");
  EXPECT_TRUE(fromTrash.success);
  EXPECT_EQ(fromTrash.restoredProjectId, "project-1");
  EXPECT_FALSE(stored(Collection::Projects, "project-1").contains("deletedAt"));
  EXPECT_FALSE(stored(Collection::Scripts, "script-a").contains("deletedAt"));
  EXPECT_TRUE(stored(Collection::Scripts, "script-b").contains("deletedAt"));  // the others stay in the trash
  // The stored record loses the field altogether, while the queued change carries it as an
  // explicit null, so the clearing is visible in the queued data.
  EXPECT_TRUE(changes.items.back().data.value()["deletedAt"].is_null());

  struct Case {
    std::string projectId;
    std::string name;
    std::string owner;
  };
  // With the parent gone, its name and owner have to come from the id. In the third row "d00d"
  // becomes the name, "user-7f3a" the owner, and the closing "-9c2" belongs to neither. The first
  // row names no user, so the owner stays empty; "standalone" yields nothing and gets the fallback
  // values.
  const Case cases[] = {
      {"project-1b9d6bcd-bbf", "1b9d6bcd", ""},
      {"standalone", "Restored Project", "unknown"},
      {"project-d00d-user-7f3a-9c2", "d00d", "user-7f3a"},
  };
  for (const auto& c : cases) {
    // No project with this id exists: saving a script does not require its parent, which is how
    // the restore comes to face a missing one.
    addScript("script-" + c.projectId, c.projectId);
    ASSERT_TRUE(services->scripts.softDeleteScript("script-" + c.projectId));
    const RestoreOutcome outcome = services->scripts.restoreScriptRecord("script-" + c.projectId);
    EXPECT_TRUE(outcome.success) << c.projectId;
    // A recreated parent is reported in a different field from one taken out of the trash, so a
    // caller can tell which happened.
    EXPECT_EQ(outcome.recreatedProjectId, c.projectId);
    const Json project = stored(Collection::Projects, c.projectId);
    EXPECT_EQ(project["name"], c.name) << c.projectId;
    EXPECT_EQ(project["userId"], c.owner) << c.projectId;
    EXPECT_EQ(project["isPrivate"], true);
    EXPECT_EQ(project["syncStatus"], "pending");
  }
  EXPECT_FALSE(services->scripts.restoreScriptRecord("script-none").success);
}

TEST_F(ProjectScriptRecordsTest, DeletingForGoodRemovesEveryDependentRecord) {
  addProject("project-1", "user-1");
  addScript("script-a", "project-1");
  addScript("script-b", "project-1");
  auto& a = services->accessors;
  // One record of each dependent kind is attached to script-a, so a kind left out of the deletion
  // shows up as a leftover below.
  ASSERT_TRUE(a.saveScene({{"id", "scene-1"}, {"number", 1}, {"title", "T"}, {"documentOrder", 0}, {"scriptId", "script-a"}}));
  ASSERT_TRUE(a.saveOutline({{"id", "outline-1"}, {"level", 1}, {"title", "T"}, {"documentOrder", 1}, {"scriptId", "script-a"}}));
  ASSERT_TRUE(a.saveCharacter({{"id", "char-1"}, {"name", "ANA"}, {"scriptId", "script-a"}}));
  ASSERT_TRUE(a.saveLocation({{"id", "loc-1"}, {"name", "HOUSE"}, {"scriptId", "script-a"}}));
  ASSERT_TRUE(a.saveProp({{"id", "prop-1"}, {"name", "KEY"}, {"scriptId", "script-a"}}));
  ASSERT_TRUE(a.saveNote({{"id", "note-1"}, {"scriptId", "script-a"}, {"content", "c"}, {"color", "yellow"},
                          {"inlineMarkId", "m"}, {"createdBy", "u"}, {"createdByName", "U"}, {"createdAt", 1},
                          {"updatedAt", 1}}));
  ASSERT_TRUE(a.saveScriptMetadata({{"id", "metadata-script-a"}, {"scriptId", "script-a"}, {"title", "T"},
                                    {"author", "A"}, {"writtenBy", "W"}}));
  ASSERT_TRUE(services->records.saveRecord(
      Collection::ScriptVersions, {{"id", "version-script-a-1-5"}, {"scriptId", "script-a"}, {"versionNumber", 1},
                                   {"title", "v1"}, {"content", "{}"}, {"createdAt", 5}, {"createdBy", "u"},
                                   {"isAutoSave", false}}));
  // Belongs to the sibling script and must outlive the first deletion.
  ASSERT_TRUE(a.saveScene({{"id", "scene-b"}, {"number", 1}, {"title", "T"}, {"documentOrder", 0}, {"scriptId", "script-b"}}));
  // Drops the entries queued by the setup, so that the count below covers the deletion alone.
  changes.items.clear();

  ASSERT_TRUE(services->scripts.removeScriptPermanently("script-a"));
  const std::pair<Collection, const char*> gone[] = {
      {Collection::Scenes, "scene-1"},        {Collection::Outlines, "outline-1"},
      {Collection::Characters, "char-1"},     {Collection::Locations, "loc-1"},
      {Collection::Props, "prop-1"},          {Collection::Notes, "note-1"},
      {Collection::ScriptMetadata, "metadata-script-a"}, {Collection::ScriptVersions, "version-script-a-1-5"},
      {Collection::Scripts, "script-a"}};
  for (const auto& [collection, id] : gone) {
    EXPECT_FALSE(database->get(collection, id).value().has_value()) << id;
  }
  // Nine records, nine queued deletes: each removal is queued once, dependents included, and
  // nothing else is. Apart from the script coming last, the order is left open.
  ASSERT_EQ(changes.items.size(), std::size(gone));
  for (const auto& item : changes.items) EXPECT_EQ(item.operation, ChangeOperation::Delete);
  EXPECT_EQ(changes.items.back().recordId, "script-a");  // the script goes last
  EXPECT_TRUE(database->get(Collection::Scenes, "scene-b").value().has_value());

  // Script-a is already gone, so this reaches two levels down through script-b: the project takes
  // the script with it, and the script its scene.
  ASSERT_TRUE(services->projects.removeProjectPermanently("project-1"));
  EXPECT_FALSE(database->get(Collection::Scenes, "scene-b").value().has_value());
  EXPECT_FALSE(database->get(Collection::Scripts, "script-b").value().has_value());
  EXPECT_FALSE(database->get(Collection::Projects, "project-1").value().has_value());
}

TEST_F(ProjectScriptRecordsTest, TheAnonymousUserSeesEveryProject) {
  addProject("project-own", "user-anon");
  addProject("project-account", "8d1c4a0e-account");
  EXPECT_EQ(services->projects.loadProjects("user-anon").size(), 1u);  // not yet known as anonymous
  // Which user counts as anonymous is looked up in the key-value store, not read from the shape of
  // the id: the same call returns one project before this line and two after it. The account user
  // still gets just its own.
  ASSERT_TRUE(services->values.set(KeyValueStore::kAnonymousUserIdKey, "user-anon"));
  EXPECT_EQ(services->projects.loadProjects("user-anon").size(), 2u);
  EXPECT_EQ(services->projects.loadProjects("8d1c4a0e-account").size(), 1u);
  EXPECT_EQ(services->projects.getProject("project-own").value()["userId"], "user-anon");
  EXPECT_FALSE(services->projects.getProject("project-none").has_value());
  EXPECT_FALSE(services->projects.softDeleteProject("project-none"));
}

}  // namespace
}  // namespace varlune::store
