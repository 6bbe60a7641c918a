// The save road: content, derived records and notes' scenes stored in one transaction, the writer's colours and
// descriptions kept, nothing changed by a failed save.
#include "engine/app/tests/AppFixture.hpp"
#include "engine/store/tests/FaultVfs.hpp"

namespace varlune::app {
namespace {

using store::Collection;
using testing::documentOf;

// The text has the kitchen first and the garden second, so entities.scenes[0] is the kitchen and
// [1] the garden in a save's answer. The titlesOf expectations list the same scenes
// alphabetically, garden first.
const std::string kPilot = documentOf({{"heading", "INT. KITCHEN - NIGHT"},
                                       {"character", "MARY"},
                                       {"dialogue", "Where is the kettle?"},
                                       {"heading", "EXT. GARDEN - DAY"},
                                       {"action", "Rain on the roses."},
                                       {"character", "TOM"},
                                       {"dialogue", "Found it."}});

class SaveRoadTest : public testing::AppTest {
 protected:
  // The fixture is built anew for each test, so every test starts with an empty script-1. Tests
  // that count queued changes clear changes.items first, to leave out whatever this set-up put
  // there.
  SaveRoadTest() { makeScript("script-1"); }
  Result<Json> save(const std::string& content, const std::string& scriptId = "script-1") {
    return services->saveRoad.saveContent(scriptId, content);
  }
  // Reads the content back through the script store, so a test compares what a later reader gets
  // and not what the save claimed in its answer.
  std::string storedContent(const std::string& scriptId = "script-1") {
    return services->store.scripts.loadScriptRecord(scriptId).value()["content"].get<std::string>();
  }
};

TEST_F(SaveRoadTest, StoresTheContentWithItsDerivedRecordsAndTellsTheInterface) {
  changes.items.clear();
  auto saved = save(kPilot);
  ASSERT_TRUE(saved.success()) << saved.error();

  EXPECT_EQ(storedContent(), kPilot);
  EXPECT_EQ(titlesOf(Collection::Scenes, "script-1"),
            (std::vector<std::string>{"EXT. GARDEN - DAY", "INT. KITCHEN - NIGHT"}));
  EXPECT_EQ(titlesOf(Collection::Characters, "script-1", "name"), (std::vector<std::string>{"MARY", "TOM"}));
  EXPECT_EQ(titlesOf(Collection::Locations, "script-1", "name"), (std::vector<std::string>{"GARDEN", "KITCHEN"}));

  const Json& answer = saved.value();
  EXPECT_EQ(answer["scriptId"], "script-1");
  EXPECT_EQ(answer["savedAt"], clock.nowMs());
  // The size is asserted before the indexing below, because reading past the end of a const Json
  // array is undefined behaviour.
  ASSERT_EQ(answer["entities"]["scenes"].size(), 2u);
  EXPECT_EQ(answer["entities"]["scenes"][1]["characters"][0]["name"], "TOM");
  // The scene record names its speakers by id.
  const Json garden = database->get(Collection::Scenes, answer["entities"]["scenes"][1]["id"].get<std::string>())
                          .value()
                          .value();
  EXPECT_EQ(garden["characterIds"], Json::array({answer["entities"]["scenes"][1]["characters"][0]["id"]}));
  // The excerpt comes from the scene's action line, not from its heading or from Tom's dialogue.
  EXPECT_EQ(garden["excerpt"], "Rain on the roses.");

  // The events are not cleared at the start of this test, so a count of one also shows that making
  // the script announced nothing.
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].event, "scripts.saved");
  // The event carries the same data as the answer, so a listener learns the new ids and entities
  // without asking the store again.
  EXPECT_EQ(events.events[0].data, answer);
  // One entry per written record: the script, two scenes, two characters, two locations.
  EXPECT_EQ(changes.items.size(), 7u);
}

TEST_F(SaveRoadTest, KeepsTheWritersColoursAndDescriptionsAndDropsWhatLeftTheText) {
  auto first = save(kPilot);
  ASSERT_TRUE(first.success()) << first.error();
  // The ids from the first answer are what the rest of the test hangs on: the second save has to
  // find these same records again instead of making new ones.
  const std::string kitchen = first.value()["entities"]["scenes"][0]["id"];
  const std::string garden = first.value()["entities"]["scenes"][1]["id"];
  const std::string mary = first.value()["entities"]["characters"][0]["id"];
  // Colour and description cannot be derived from the text. They are written here past the save
  // road, so the next save has to carry them over from the stored records.
  ASSERT_TRUE(services->store.accessors.updateSceneColor(kitchen, "red"));
  ASSERT_TRUE(services->store.records.saveRecord(Collection::Characters, {{"id", mary}, {"description", "The host"}}));

  // The kitchen scene gets new lines; the garden scene and TOM are deleted.
  auto second = save(documentOf({{"heading", "INT. KITCHEN - NIGHT"},
                                 {"action", "The kettle whistles."},
                                 {"character", "MARY"},
                                 {"dialogue", "Tea?"}}));
  ASSERT_TRUE(second.success()) << second.error();

  const Json scene = database->get(Collection::Scenes, kitchen).value().value();
  // The two fields show the merge: the colour comes from the stored record, while the excerpt is
  // recomputed from the new action line.
  EXPECT_EQ(scene["color"], "red");
  EXPECT_EQ(scene["excerpt"], "The kettle whistles.");
  EXPECT_EQ(database->get(Collection::Characters, mary).value().value()["description"], "The host");
  // The garden's record is really deleted, not merely left out of the answer.
  EXPECT_FALSE(database->get(Collection::Scenes, garden).value().has_value());
  EXPECT_EQ(titlesOf(Collection::Characters, "script-1", "name"), std::vector<std::string>{"MARY"});

  const Json& entities = second.value()["entities"];
  // The answer includes the kept fields too; without them an interface that takes its scenes from
  // the answer would show the colour as lost.
  EXPECT_EQ(entities["scenes"][0]["color"], "red");
  EXPECT_EQ(entities["characters"][0]["description"], "The host");
}

TEST_F(SaveRoadTest, KeepsEachScriptsDerivedRecordsToItself) {
  makeScript("script-2");
  const std::string other = documentOf({{"heading", "INT. ATTIC - DAY"}});
  // Saves of two scripts interleaved, as switching scripts mid-edit makes them.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(save(kPilot, "script-1").success());
    ASSERT_TRUE(save(other, "script-2").success());
  }
  EXPECT_EQ(titlesOf(Collection::Scenes, "script-1"),
            (std::vector<std::string>{"EXT. GARDEN - DAY", "INT. KITCHEN - NIGHT"}));
  EXPECT_EQ(titlesOf(Collection::Scenes, "script-2"), std::vector<std::string>{"INT. ATTIC - DAY"});
  EXPECT_EQ(storedContent("script-2"), other);
}

TEST_F(SaveRoadTest, RewritesOnlyWhatChanged) {
  ASSERT_TRUE(save(kPilot).success());
  changes.items.clear();
  ASSERT_TRUE(save(kPilot).success());
  // The first save of this text writes seven records; the second finds the six derived ones equal
  // to what is stored and writes the script alone. Writing them anyway would queue six needless
  // changes on every save.
  ASSERT_EQ(changes.items.size(), 1u) << "unchanged derived records are not rewritten";
  EXPECT_EQ(changes.items[0].collection, "scripts");
}

TEST_F(SaveRoadTest, StoresAReorderAsOneStepOfTextAndRecords) {
  const std::string withOutline = documentOf({{"heading", "INT. KITCHEN - NIGHT"},
                                              {"outline:1", "ACT ONE"},
                                              {"heading", "EXT. GARDEN - DAY"},
                                              {"action", "Rain on the roses."}});
  auto saved = save(withOutline);
  ASSERT_TRUE(saved.success()) << saved.error();
  // This is a copy taken before the colour is set, so the scenes handed to the reorder do not know
  // about teal. That the kitchen is still teal afterwards shows that the reorder merges over the
  // stored record instead of replacing it.
  Json scenes = saved.value()["entities"]["scenes"];
  const std::string outlineId = saved.value()["entities"]["outlines"][0]["id"];
  ASSERT_TRUE(services->store.accessors.updateSceneColor(scenes[0]["id"], "teal"));
  std::swap(scenes[0], scenes[1]);
  // After the swap the array reads garden, kitchen, so the garden gets documentOrder 0 and number
  // 1, and the kitchen documentOrder 1 and number 2. Order counts from zero, number from one.
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    scenes[i]["documentOrder"] = static_cast<int>(i);
    scenes[i]["number"] = static_cast<int>(i + 1);
  }
  scenes[0]["scriptId"] = "script-other";  // the scene stays with the script it is stored for
  const std::string moved = documentOf({{"heading", "EXT. GARDEN - DAY"},
                                        {"action", "Rain on the roses."},
                                        {"heading", "INT. KITCHEN - NIGHT"},
                                        {"outline:1", "ACT ONE"}});
  // The second entry names an outline that is not stored. It must neither fail the reorder nor
  // create a record, as the check on outline-404 below shows.
  const Json outlines = Json::array({{{"id", outlineId}, {"documentOrder", 2}}, {{"id", "outline-404"}, {"documentOrder", 0}}});
  auto reordered = services->saveRoad.saveReorderedScenes("script-1", moved, scenes, outlines);
  ASSERT_TRUE(reordered.success()) << reordered.error();

  EXPECT_EQ(storedContent(), moved);
  const Json garden = database->get(Collection::Scenes, scenes[0]["id"].get<std::string>()).value().value();
  const Json kitchen = database->get(Collection::Scenes, scenes[1]["id"].get<std::string>()).value().value();
  EXPECT_EQ(garden["documentOrder"], 0);
  EXPECT_EQ(garden["scriptId"], "script-1");
  // The scenes passed in are the answer's entities, which nest whole character objects; storing
  // them as they are would put copies of other records inside the scene.
  EXPECT_FALSE(garden.contains("characters")) << "only the scene record's own fields are stored";
  EXPECT_EQ(kitchen["number"], 2);
  EXPECT_EQ(kitchen["color"], "teal");
  EXPECT_EQ(database->get(Collection::Outlines, outlineId).value().value()["documentOrder"], 2);
  EXPECT_FALSE(database->get(Collection::Outlines, "outline-404").value().has_value());

  // A later edit recomputes from the moved text and keeps every record where the reorder put it.
  auto edited = save(documentOf({{"heading", "EXT. GARDEN - DAY"},
                                 {"action", "Rain on the roses, harder."},
                                 {"heading", "INT. KITCHEN - NIGHT"},
                                 {"outline:1", "ACT ONE"}}));
  ASSERT_TRUE(edited.success()) << edited.error();
  // Only the garden's action line differs from the moved text, so the recomputed scenes and the
  // outline must match the records the reorder left behind, keeping their ids and the colour.
  EXPECT_EQ(edited.value()["entities"]["scenes"][1]["id"], kitchen["id"]);
  EXPECT_EQ(edited.value()["entities"]["scenes"][1]["color"], "teal");
  EXPECT_EQ(edited.value()["entities"]["outlines"][0]["id"], outlineId);

  // Nothing of a failed reorder is stored: neither the text nor the records.
  const struct {
    // Each row has a single thing wrong with it. The third is the telling one: its script exists
    // and its text can be read, so only the scene without an id stops it, and the text must then
    // not be stored either.
    const char* scriptId;
    std::string content;
    Json scenes;
    const char* error;
  } refused[] = {
      {"script-404", moved, scenes, "Script not found"},
      {"script-1", "{\"root\": ", scenes, "The document could not be read"},
      {"script-1", withOutline, Json::array({{{"number", 1}}}), "every scene needs a string id"},
  };
  // This is the text of the later edit, which differs from both moved and withOutline, so either
  // of them slipping through would show.
  const std::string before = storedContent();
  for (const auto& c : refused) {
    auto failed = services->saveRoad.saveReorderedScenes(c.scriptId, c.content, c.scenes, Json::array());
    ASSERT_FALSE(failed.success()) << c.error;
    // The expected text is searched for within the error, which leaves room for further detail
    // around it, such as the place where reading stopped.
    EXPECT_NE(failed.error().find(c.error), std::string::npos) << failed.error();
  }
  EXPECT_EQ(storedContent(), before);
}

TEST_F(SaveRoadTest, ScenesKeepTheirRecordsWhenMovedRetitledOrJoinedByANewSceneAbove) {
  auto first = save(documentOf({{"heading", "INT. KITCHEN - NIGHT"},
                                {"heading", "EXT. GARDEN - DAY"},
                                {"heading", "INT. KITCHEN - NIGHT"}}));
  ASSERT_TRUE(first.success()) << first.error();
  const Json scenes = first.value()["entities"]["scenes"];
  // Two of the three scenes share the heading INT. KITCHEN - NIGHT, so the heading alone cannot
  // tell their records apart.
  const std::vector<std::string> ids{scenes[0]["id"], scenes[1]["id"], scenes[2]["id"]};
  // The colours act as labels: each is set on one record by id, and wherever it turns up later,
  // that record was matched to that scene.
  ASSERT_TRUE(services->store.accessors.updateSceneColor(ids[0], "red"));
  ASSERT_TRUE(services->store.accessors.updateSceneColor(ids[1], "green"));
  ASSERT_TRUE(services->store.accessors.updateSceneColor(ids[2], "blue"));

  // The steps build on one another, since each save is matched against the records the previous
  // one left. For instance, the third step expects green on EXT. GARDEN - NIGHT because the second
  // retitled that scene from DAY. Reordering or removing a step changes what the following ones
  // start from.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> blocks;
    std::vector<std::string> colours;  // of the computed scenes in document order; "" for none
  } steps[] = {
      {"a scene inserted above",
       {{"heading", "EXT. ROAD - DAY"}, {"heading", "INT. KITCHEN - NIGHT"}, {"heading", "EXT. GARDEN - DAY"},
        {"heading", "INT. KITCHEN - NIGHT"}},
       {"", "red", "green", "blue"}},
      {"a heading retitled",
       {{"heading", "EXT. ROAD - DAY"}, {"heading", "INT. KITCHEN - NIGHT"}, {"heading", "EXT. GARDEN - NIGHT"},
        {"heading", "INT. KITCHEN - NIGHT"}},
       {"", "red", "green", "blue"}},
      {"a scene moved by typing (cut and paste)",
       {{"heading", "EXT. GARDEN - NIGHT"}, {"heading", "EXT. ROAD - DAY"}, {"heading", "INT. KITCHEN - NIGHT"},
        {"heading", "INT. KITCHEN - NIGHT"}},
       {"green", "", "red", "blue"}},
      {"the first scene deleted",
       {{"heading", "EXT. ROAD - DAY"}, {"heading", "INT. KITCHEN - NIGHT"}, {"heading", "INT. KITCHEN - NIGHT"}},
       {"", "red", "blue"}},
  };
  for (const auto& step : steps) {
    auto saved = save(documentOf(step.blocks));
    ASSERT_TRUE(saved.success()) << saved.error();
    const Json& computed = saved.value()["entities"]["scenes"];
    // An unequal count has to stop the test here, because the loop below indexes both lists with
    // the same position.
    ASSERT_EQ(computed.size(), step.colours.size()) << step.what;
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < computed.size(); ++i) {
      // A scene without a colour reads as an empty string, so the newly typed road scene also
      // proves that it took over no other scene's record.
      EXPECT_EQ(computed[i].value("color", std::string()), step.colours[i]) << step.what << ", scene " << i + 1;
      distinct.insert(computed[i]["id"].get<std::string>());
    }
    // With two equal headings, both kitchens could be matched to the same record; a repeated id
    // would make the set smaller than the list.
    EXPECT_EQ(distinct.size(), computed.size()) << step.what << ": every scene has its own id";
    // The stored scenes are counted as well as the computed ones, so a leftover record shows. In
    // the last step the count must fall from four to three.
    EXPECT_EQ(titlesOf(Collection::Scenes, "script-1").size(), computed.size()) << step.what;
  }
}

TEST_F(SaveRoadTest, RefusesWhatItCannotStoreAndChangesNothing) {
  ASSERT_TRUE(save(kPilot).success());
  // Clearing both recorders after the good save means that anything found in them at the end came
  // from a refused one.
  changes.items.clear();
  events.events.clear();
  const struct {
    // The text of the first row is readable, so only the unknown script can refuse it. The other
    // two fail at different depths, one as broken JSON and one as valid JSON with a node type the
    // reader does not know, yet both report the same error.
    const char* scriptId;
    std::string content;
    const char* error;
  } cases[] = {
      {"script-404", kPilot, "Script not found"},
      {"script-1", "{\"root\": ", "The document could not be read"},
      {"script-1", "{\"root\":{\"children\":[{\"type\":\"no-such-node\"}]}}", "The document could not be read"},
  };
  for (const auto& c : cases) {
    auto saved = save(c.content, c.scriptId);
    ASSERT_FALSE(saved.success()) << c.scriptId;
    EXPECT_NE(saved.error().find(c.error), std::string::npos) << saved.error();
  }
  EXPECT_EQ(storedContent(), kPilot);
  EXPECT_EQ(titlesOf(Collection::Scenes, "script-1").size(), 2u);
  EXPECT_TRUE(changes.items.empty());
  EXPECT_TRUE(events.events.empty());
}

TEST_F(SaveRoadTest, MovesEachNoteToTheSceneItsMarkedTextNowStandsIn) {
  document::Document document;
  document.blocks.push_back(document::makeScriptParagraph("heading", "INT. KITCHEN - NIGHT"));
  document.blocks.push_back(document::makeScriptParagraph("heading", "EXT. GARDEN - DAY"));
  document::Block marked = document::makeScriptParagraph("action");
  // The mark's id, comment-1, is what ties this piece of text to the note whose inlineMarkId has
  // the same value. It stands under the second heading, so the note belongs in the garden.
  marked.runs.push_back(document::makeComment("Rain on the roses.", "comment-1"));
  document.blocks.push_back(marked);
  // The note starts out under scene-old, a scene this script does not have, so staying there and
  // being moved cannot be confused.
  const Json note{{"id", "note-1"},          {"scriptId", "script-1"},  {"sceneId", "scene-old"},
                  {"content", "Too wet?"},   {"color", "yellow"},       {"inlineMarkId", "comment-1"},
                  {"createdBy", "user-1"},   {"createdByName", "Me"},   {"createdAt", 1},
                  {"updatedAt", 1}};
  // The second note differs only in its own id and in a mark that does not occur in the text.
  Json stray = note;
  stray["id"] = "note-2";
  stray["inlineMarkId"] = "comment-gone";
  ASSERT_TRUE(services->store.accessors.saveNote(note));
  ASSERT_TRUE(services->store.accessors.saveNote(stray));

  auto saved = save(document::writeDocument(document));
  ASSERT_TRUE(saved.success()) << saved.error();
  const std::string garden = saved.value()["entities"]["scenes"][1]["id"];
  // Comparing the whole array shows that just the one note is reported; the stray is not listed
  // with an unchanged scene.
  EXPECT_EQ(saved.value()["reassignedNotes"], Json::array({{{"id", "note-1"}, {"sceneId", garden}}}));
  EXPECT_EQ(database->get(Collection::Notes, "note-1").value().value()["sceneId"], garden);
  // A note whose mark cannot be found keeps the scene it had instead of losing it.
  EXPECT_EQ(database->get(Collection::Notes, "note-2").value().value()["sceneId"], "scene-old");
}

TEST_F(SaveRoadTest, StoresANoteWithItsMarksAsOneStep) {
  ASSERT_TRUE(save(kPilot).success());
  document::Document document;
  document.blocks.push_back(document::makeScriptParagraph("heading", "INT. KITCHEN - NIGHT"));
  document::Block marked = document::makeScriptParagraph("action");
  marked.runs.push_back(document::makeComment("The kettle whistles.", "comment-1"));
  document.blocks.push_back(marked);
  const std::string withMark = document::writeDocument(document);
  // The note is given no sceneId, so the one found on the stored record later must have been
  // worked out from the mark.
  const Json note{{"id", "note-1"},        {"scriptId", "script-1"}, {"content", "Louder?"},
                  {"color", "yellow"},     {"inlineMarkId", "comment-1"}, {"createdBy", "user-1"},
                  {"createdByName", "Me"}, {"createdAt", 1},         {"updatedAt", 1}};

  Json elsewhere = note;
  // The note's script is changed along with the script being saved, so that the two agree and the
  // missing script is all that is wrong with the row.
  elsewhere["scriptId"] = "script-404";
  // A failure stores neither the text nor the note.
  const struct {
    // The three rows fail on the text, on the script and on the note. In the last the text alone
    // could have been stored, so it shows that text and note stand or fall together.
    const char* scriptId;
    std::string content;
    Json note;
    const char* error;
  } refused[] = {
      {"script-1", "{\"root\": ", note, "The document could not be read"},
      {"script-404", withMark, elsewhere, "Script not found"},
      {"script-1", withMark, Json{{"id", "note-1"}}, "A note needs"},
  };
  for (const auto& c : refused) {
    // The third argument is a note to store. The fourth names a note to delete, as the calls with
    // note-404 and note-1 at the end show.
    auto failed = services->saveRoad.saveContentWithNote(c.scriptId, c.content, c.note, "");
    ASSERT_FALSE(failed.success()) << c.error;
    EXPECT_NE(failed.error().find(c.error), std::string::npos) << failed.error();
  }
  EXPECT_EQ(storedContent(), kPilot);
  EXPECT_FALSE(database->get(Collection::Notes, "note-1").value().has_value());

  auto saved = services->saveRoad.saveContentWithNote("script-1", withMark, note, "");
  ASSERT_TRUE(saved.success()) << saved.error();
  EXPECT_EQ(storedContent(), withMark);
  const Json stored = database->get(Collection::Notes, "note-1").value().value();
  EXPECT_EQ(stored["content"], "Louder?");
  EXPECT_EQ(stored["sceneId"], saved.value()["entities"]["scenes"][0]["id"]) << "the new note is filed under its scene";

  // Recolouring merges over the stored record; deleting removes it with its marks.
  ASSERT_TRUE(services->saveRoad.saveContentWithNote("script-1", withMark, Json{{"id", "note-1"}, {"inlineMarkId", "comment-1"}, {"color", "red"}}, "").success());
  EXPECT_EQ(database->get(Collection::Notes, "note-1").value().value()["content"], "Louder?");
  EXPECT_EQ(database->get(Collection::Notes, "note-1").value().value()["color"], "red");
  // Deleting a note that does not exist is reported as a failure, not passed over as already done.
  EXPECT_FALSE(services->saveRoad.saveContentWithNote("script-1", kPilot, Json(), "note-404").success());
  ASSERT_TRUE(services->saveRoad.saveContentWithNote("script-1", kPilot, Json(), "note-1").success());
  EXPECT_FALSE(database->get(Collection::Notes, "note-1").value().has_value());
  EXPECT_EQ(storedContent(), kPilot);
}

// The fault layer registers itself on first use, before the database is opened over it.
const char* faultVfs() {
  // The call is made for its side effect, the registration; the name returned below means nothing
  // to SQLite until that has happened.
  store::testing::FaultVfs::instance();
  return store::testing::FaultVfs::kName;
}

class FailingDiskSaveRoadTest : public testing::AppTest {
 protected:
  // The argument of a base class constructor is evaluated before that constructor runs, which is
  // what puts the registration ahead of the opening.
  FailingDiskSaveRoadTest() : AppTest(faultVfs()) { makeScript("script-1"); }
  // The fault layer is one instance shared by the whole process, so a fault still armed when a
  // test ends early would carry over into later tests. This destructor also runs before the base
  // class's members are destroyed, so the database is closed over a working disk.
  ~FailingDiskSaveRoadTest() override { store::testing::FaultVfs::instance().disarm(); }
};

TEST_F(FailingDiskSaveRoadTest, AFailedSaveLeavesTheOldContentAndTheOldDerivedRecords) {
  // A successful save comes first, so that there is old content and there are old records to be
  // left alone.
  ASSERT_TRUE(services->saveRoad.saveContent("script-1", kPilot).success());
  changes.items.clear();
  events.events.clear();

  // From this point writes to the database file fail with SQLite's write error, until disarm is
  // called.
  store::testing::FaultVfs::instance().failWrites(SQLITE_IOERR_WRITE);
  // The new text shares no scene, character or location with kPilot, so any record written before
  // the failure would stand out in the lists below.
  auto failed = services->saveRoad.saveContent(
      "script-1", documentOf({{"heading", "INT. ATTIC - DAY"}, {"character", "ANN"}, {"dialogue", "Hello?"}}));
  // The fault is lifted before anything is checked, so the reads below and the final save run
  // normally. That last save uses the same connection, which the failure must therefore have left
  // usable.
  store::testing::FaultVfs::instance().disarm();

  ASSERT_FALSE(failed.success());
  EXPECT_EQ(services->store.scripts.loadScriptRecord("script-1").value()["content"], kPilot);
  EXPECT_EQ(titlesOf(Collection::Scenes, "script-1"),
            (std::vector<std::string>{"EXT. GARDEN - DAY", "INT. KITCHEN - NIGHT"}));
  EXPECT_EQ(titlesOf(Collection::Characters, "script-1", "name"), (std::vector<std::string>{"MARY", "TOM"}));
  EXPECT_TRUE(changes.items.empty()) << "nothing of a failed save is queued";
  EXPECT_TRUE(events.events.empty()) << "a failed save is not announced";
  // The disk works again, and so does the road.
  EXPECT_TRUE(services->saveRoad.saveContent("script-1", kPilot).success());
}

}  // namespace
}  // namespace varlune::app
