// When the program keeps versions by itself, as one table of writing sessions on the manual clock: each session is a
// list of steps (saves of a number of words, time passing, opening a script) with the titles expected at checkpoints.
#include "engine/app/versions/tests/VersionFixture.hpp"

#include <variant>

namespace varlune::app::versions {
namespace {

using testing::VersionTest;

constexpr std::int64_t kDayMs = 86'400'000;

// The defaults let a step written as Open{} mean script-1.
struct Open {  // activation of a script
  std::string scriptId = "script-1";
};
// The length of the whole text after the save, not the words added: Save{3} followed by Save{6} is
// three new words.
struct Save {
  int words;
  std::string scriptId = "script-1";
};
// Needs an earlier Save for the same script, as the snapshot is taken of what is stored.
struct Snapshot {  // a writer's snapshot of the stored text
  std::string scriptId = "script-1";
};
// Time stands still between steps unless one of these moves it, which is why checkpoints can be
// exact to the millisecond.
struct Wait {
  std::int64_t ms;
};
// Compares the full list, so an unexpected extra version fails as well; Expect{{}} demands that
// there are none.
struct Expect {  // the titles of script-1's versions (or another's), newest first
  std::vector<std::string> titles;
  std::string scriptId = "script-1";
};
using Step = std::variant<Open, Save, Snapshot, Wait, Expect>;

struct Session {
  const char* name;
  std::vector<Step> steps;
};

// GoogleTest finds this overload by argument lookup and prints the session's sentence when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

// Checkpoints stand on both sides of a deadline: nothing at 999 ms, the version at 1000. Against a
// fresh version the last save must be followed by 6000 ms, with nothing yet at 5000. Sessions that
// begin with Save before Open give the script its text before it is followed; the snapshot then
// fixes the base, so from 10 words a save of 14 is four new ones and keeps nothing, while 15 or 16
// reaches five. Waiting kDayMs lands on the next UTC date whatever the starting hour.
const std::vector<Session> kSessions{
    {"five words in a script without versions: an Autosave one second after the save",
     {Open{}, Save{5}, Wait{999}, Expect{{}}, Wait{1}, Expect{{"Autosave"}}}},
    {"pasting 150 words: a Large edit",
     {Open{}, Save{150}, Wait{1000}, Expect{{"Large edit"}}}},
    {"three words, a pause, three more: nothing after the first save, an Autosave after the second",
     {Open{}, Save{3}, Wait{60'000}, Expect{{}}, Save{6}, Wait{1000}, Expect{{"Autosave"}}}},
    {"a meaningful change against a fresh version waits for the quiet period, which each save restarts",
     {Save{10}, Open{}, Snapshot{}, Save{13}, Wait{3000}, Save{16}, Wait{4999}, Expect{{"Version 1"}},
      Wait{1}, Expect{{"Version 1"}}, Wait{1000}, Expect{{"Autosave", "Version 1"}}}},
    {"a change below five words against a fresh version keeps nothing",
     {Save{10}, Open{}, Snapshot{}, Save{14}, Wait{600'000}, Expect{{"Version 1"}}}},
    {"a stale last version: a meaningful change is kept at once (after the short delay)",
     {Save{10}, Open{}, Snapshot{}, Wait{120'000}, Save{15}, Wait{1000}, Expect{{"Autosave", "Version 1"}}}},
    {"a newer decision replaces a waiting one, its time and its title",
     {Open{}, Save{150}, Wait{500}, Save{10}, Wait{999}, Expect{{}}, Wait{1}, Expect{{"Autosave"}}}},
    {"a writer's snapshot becomes the version later changes are measured from",
     {Open{}, Save{150}, Snapshot{}, Wait{600'000}, Expect{{"Version 1"}}, Save{153}, Wait{600'000},
      Expect{{"Version 1"}}}},
    {"opening another script after five new words keeps an Auto-save of the first, and its timers stop",
     {Save{10}, Open{}, Snapshot{}, Save{16}, Open{"script-2"}, Expect{{"Auto-save", "Version 1"}},
      Save{40, "script-1"}, Wait{600'000}, Expect{{"Auto-save", "Version 1"}}, Expect{{}, "script-2"}}},
    {"opening another script after fewer than five new words keeps nothing",
     {Save{10}, Open{}, Snapshot{}, Save{13}, Open{"script-2"}, Expect{{"Version 1"}}}},
    {"the first opening of a UTC day keeps an Autosave of a script with versions, once a day for all scripts",
     {Save{10}, Open{}, Snapshot{}, Save{10, "script-2"}, Open{"script-2"}, Snapshot{"script-2"}, Wait{kDayMs},
      Open{}, Expect{{"Autosave", "Version 1"}}, Open{"script-2"}, Expect{{"Version 1"}, "script-2"},
      Open{}, Expect{{"Autosave", "Version 1"}}}},
    {"the first opening of a day keeps nothing for a script without versions",
     {Save{10}, Wait{kDayMs}, Open{}, Expect{{}}}},
};

// A class of its own for the single tests, since GoogleTest wants all tests of one suite to share
// one fixture class.
class AutoVersioningTest : public VersionTest {};
// GoogleTest builds a new fixture object for every session in the table.
class AutoVersioningSessionTest : public VersionTest, public ::testing::WithParamInterface<Session> {};

// Plays the steps in order. A failed operation ends the session, because later checkpoints would
// rest on it, while a wrong list of titles is reported with the clock's time and the session goes
// on. A kind added to Step needs a branch here, or its steps pass without doing anything.
TEST_P(AutoVersioningSessionTest, KeepsVersionsWhenTheWriterWouldWantThem) {
  for (const Step& step : GetParam().steps) {
    if (auto* open = std::get_if<Open>(&step)) {
      ASSERT_TRUE(history().track(open->scriptId, "user-1").success());
    } else if (auto* write = std::get_if<Save>(&step)) {
      ASSERT_TRUE(save(write->words, write->scriptId).success());
    } else if (auto* snapshot = std::get_if<Snapshot>(&step)) {
      // No title is given, so the table expects these as "Version 1".
      ASSERT_TRUE(history().createSnapshot(snapshot->scriptId, std::nullopt, "user-1").success());
    } else if (auto* wait = std::get_if<Wait>(&step)) {
      // Timers that fall due run during the advance, so the next Expect already sees their
      // versions.
      clock.advance(wait->ms);
    } else if (auto* expect = std::get_if<Expect>(&step)) {
      EXPECT_EQ(titles(expect->scriptId), expect->titles) << "at " << clock.nowMs();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, AutoVersioningSessionTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // index stands in for the sentence. A row put in the middle shifts the
                           // names after it.
                           return "Session" + std::to_string(info.index);
                         });

// Follows one automatic version from the save to its record, its decoded content and its
// announcement.
TEST_F(AutoVersioningTest, AnAutomaticVersionRecordsTheStoredTextItsCountsAndItsAuthor) {
  ASSERT_TRUE(history().track("script-1", "user-7").success());
  ASSERT_TRUE(services->saveRoad
                  .saveContent("script-1", app::testing::documentOf({{"heading", "INT. KITCHEN - NIGHT"},
                                                                     {"character", "MARY"},
                                                                     {"dialogue", "Tea for two, then."}}))
                  .success());
  // Drops what activation and the save announced, so the events checked at the end come from the
  // automatic version.
  events.events.clear();
  // The script has no version yet, so the short delay of one second is enough.
  clock.advance(1000);

  const Json versions = history().list("script-1").value();
  // Must stop the test when it fails, as the first element is read right after it.
  ASSERT_EQ(versions.size(), 1u);
  const Json& version = versions[0];
  EXPECT_EQ(version["title"], "Autosave");
  EXPECT_EQ(version["isAutoSave"], true);
  // The author is the user given to track; the save itself names nobody.
  EXPECT_EQ(version["createdBy"], "user-7");
  EXPECT_EQ(version["versionNumber"], 1);
  // The lone hyphen in the heading counts as a word: 4 + 1 + 4 = 9.
  EXPECT_EQ(version["wordCount"], 9);  // INT. KITCHEN - NIGHT (4) / MARY (1) / Tea for two, then. (4)
  EXPECT_EQ(version["sceneCount"], 1);
  // Counts the people who speak, here MARY, not letters.
  EXPECT_EQ(version["characterCount"], 1);
  EXPECT_FALSE(version.contains("content")) << "lists carry no contents";
  // Lists leave the content out, so it is fetched by id, which also decodes it if it was
  // compressed.
  auto loaded = history().records().loadVersion(version["id"].get<std::string>());
  EXPECT_EQ(loaded.value()->value("content", std::string()), storedContent());
  // The interface hears of the new list.
  ASSERT_FALSE(events.events.empty());
  EXPECT_EQ(events.events.back().event, "versions.changed");
  EXPECT_EQ(events.events.back().data["scriptId"], "script-1");
  // The event must carry the same list that a call to list answers, not just the new version.
  EXPECT_EQ(events.events.back().data["versions"], versions);
}

}  // namespace
}  // namespace varlune::app::versions
