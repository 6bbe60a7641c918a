// Whose queued changes are whose at a sign-in, with the real change queue writing its items beside their changes:
// a change to an account's record waits for that account, whoever made it, even once the record is gone.
#include "engine/app/QueueOwners.hpp"
#include "engine/app/tests/AppFixture.hpp"
#include "engine/sync/ChangeQueue.hpp"

namespace varlune::app {
namespace {

using store::Collection;
using store::Json;
using testing::documentOf;

// The three ids differ so that a wrong account shows up in a set comparison. No test sets writer
// to kVisitor, so that id can reach a queued item only through the sign-in itself.
const std::string kOwner = "account-owner";
const std::string kGuest = "anonymous-guest";
const std::string kVisitor = "account-visitor";

class QueueOwnersTest : public ::testing::Test {
 protected:
  // The database is opened first because the queue and the services are both built over it. A
  // failed open throws, since a constructor cannot use the ASSERT macros, which return from the
  // function they stand in.
  QueueOwnersTest() {
    auto opened = store::Database::open(folder.path() / "varlunedb.sqlite", clock.nowMs());
    if (!opened) throw std::runtime_error(opened.error());
    database = std::move(opened).value();
    queue = std::make_unique<sync::ChangeQueue>(*database, clock, [] { return std::optional<std::string>(kGuest); });
    // The callback reads the member when it is called, so a test changes who makes the following
    // changes by assigning writer, without rebuilding the queue.
    queue->setWriterId([this] { return std::optional<std::string>(writer); });
    services = std::make_unique<DataServices>(*database, *queue, clock, events);
  }

  // The accounts the queued changes of each record would go up under after kVisitor signs in here.
  std::map<std::string, std::set<std::string>> accountsAfterSignIn() {
    // The owners are settled inside one write, and the queue is read back only after that write
    // has returned.
    const store::WriteOutcome outcome = database->write(
        [&](store::Writer& w) { settleQueuedOwners(*database, w, kGuest, kVisitor); });
    // This is an EXPECT because ASSERT needs a function returning void.
    EXPECT_TRUE(outcome.status) << outcome.status.error();
    std::map<std::string, std::set<std::string>> accounts;
    const auto items = database->find(Collection::SyncQueue);
    for (const Json& item : items.value()) {
      // Using a set per record merges several changes that agree on the account and shows a second
      // element when they do not. An item without an accountId counts as an empty name, so it
      // fails the comparison instead of throwing.
      accounts[item["documentId"].get<std::string>()].insert(item.value("accountId", std::string()));
    }
    return accounts;
  }

  // Emptying the queue stands for a completed push: whatever is queued afterwards comes from the
  // steps that follow.
  void forgetQueue() { database->write([](store::Writer& w) { w.removeAll(Collection::SyncQueue, 0); }); }

  // Members are destroyed in reverse order, so the services and the queue go before the database
  // they use, and the database goes before the folder holding its file.
  store::testing::TempFolder folder;
  ManualScheduler clock;
  testing::RecordingEvents events;
  std::unique_ptr<store::Database> database;
  std::unique_ptr<sync::ChangeQueue> queue;
  std::unique_ptr<DataServices> services;
  std::string writer = kOwner;
};

TEST_F(QueueOwnersTest, AGuestsDeletesOfAnAccountsRecordsWaitForThatAccount) {
  // The owner's script with a character and a note, all pushed while the owner was signed in.
  ASSERT_TRUE(services->store.projects.saveProject(
      {{"id", "project-owned"}, {"name", "Owned"}, {"isPrivate", true}, {"userId", kOwner}}));
  ASSERT_TRUE(services->store.scripts.saveScript({{"id", "script-owned"}, {"title", "Owned"},
                                                  {"projectId", "project-owned"}}));
  ASSERT_TRUE(services->saveRoad.saveContent(
      "script-owned", documentOf({{"heading", "INT. HALL - DAY"}, {"character", "MARY"}, {"dialogue", "Hello."}})));
  ASSERT_TRUE(services->store.accessors.saveNote({{"id", "note-owned"}, {"scriptId", "script-owned"},
                                                  {"content", "Cut this?"}, {"color", "yellow"},
                                                  {"inlineMarkId", "mark-1"}, {"createdBy", kOwner},
                                                  {"createdByName", "Owner"}, {"createdAt", clock.nowMs()},
                                                  {"updatedAt", clock.nowMs()}}));
  // The save made Mary's record and its id, so the id has to be looked up now, while the record
  // still exists.
  const auto characters = database->find(Collection::Characters, store::Filter{"scriptId", "script-owned"}).value();
  ASSERT_EQ(characters.size(), 1u);
  const std::string mary = characters[0]["id"].get<std::string>();
  // From here on the queue holds none of the owner's own changes, so the owner's id in the result
  // must belong to a change the guest made.
  forgetQueue();

  // Signed out, the guest rewrites the scene without Mary (the save road drops her) and deletes the note.
  writer = kGuest;
  ASSERT_TRUE(services->saveRoad.saveContent("script-owned",
                                             documentOf({{"heading", "INT. HALL - DAY"}, {"action", "Empty."}})));
  ASSERT_TRUE(services->store.accessors.deleteNote("note-owned"));
  // This is the hard case the test needs: with the record gone, its owner can no longer be read
  // from it when the visitor signs in.
  ASSERT_FALSE(database->get(Collection::Characters, mary).value());

  const auto accounts = accountsAfterSignIn();
  // Two of the ids belong to deleted records and the third to a script that was only rewritten;
  // all must wait for the owner.
  for (const std::string& id : {mary, std::string("note-owned"), std::string("script-owned")}) {
    ASSERT_TRUE(accounts.contains(id)) << id << " has no queued change";
    EXPECT_EQ(accounts.at(id), std::set<std::string>{kOwner}) << id;
  }
}

TEST_F(QueueOwnersTest, AGuestsDeletesOfItsOwnRecordsGoToTheAccountSigningIn) {
  writer = kGuest;
  ASSERT_TRUE(services->store.projects.saveProject(
      {{"id", "project-guest"}, {"name", "Guest"}, {"isPrivate", true}, {"userId", kGuest}}));
  ASSERT_TRUE(services->store.scripts.saveScript({{"id", "script-guest"}, {"title", "Draft"},
                                                  {"projectId", "project-guest"}}));
  ASSERT_TRUE(services->store.accessors.saveNote({{"id", "note-guest"}, {"scriptId", "script-guest"},
                                                  {"content", "Later"}, {"color", "yellow"},
                                                  {"inlineMarkId", "mark-2"}, {"createdBy", kGuest},
                                                  {"createdByName", "Guest"}, {"createdAt", clock.nowMs()},
                                                  {"updatedAt", clock.nowMs()}}));
  // Dropping the items made by the three saves leaves the delete as the only change whose account
  // is checked.
  forgetQueue();
  ASSERT_TRUE(services->store.accessors.deleteNote("note-guest"));

  // If the delete had queued nothing, at() would throw and fail the test, so a missing item cannot
  // pass unnoticed.
  EXPECT_EQ(accountsAfterSignIn().at("note-guest"), std::set<std::string>{kVisitor});
}

}  // namespace
}  // namespace varlune::app
