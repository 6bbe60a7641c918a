// The change queue against a real database file, with a hand-driven clock for the flush timer.
#include "engine/config/Configuration.hpp"
#include "engine/store/StoreServices.hpp"
#include "engine/store/tests/StoreFixture.hpp"
#include "engine/sync/ChangeQueue.hpp"

namespace varlune::sync {
namespace {

using store::Collection;

class ChangeQueueTest : public ::testing::Test {
 protected:
  ChangeQueueTest() {
    auto opened = store::Database::open(folder.path() / "varlunedb.sqlite", clock.nowMs());
    if (!opened) throw std::runtime_error(opened.error());
    database = std::move(opened).value();
    queue = std::make_unique<ChangeQueue>(*database, clock, [this] { return anonymousId; });
    queue->setPushRequester([this] { pushRequests++; });
    queue->setOfflineCheck([this] { return offline; });
    services = std::make_unique<store::StoreServices>(*database, *queue, clock);
  }
  std::size_t queued() { return database->count(Collection::SyncQueue).value(); }
  std::vector<Json> items() { return database->findInWriteOrder(Collection::SyncQueue).value(); }
  Json project(const std::string& id, const std::string& name, const std::string& userId = "user-1") {
    return Json{{"id", id}, {"name", name}, {"isPrivate", true}, {"userId", userId}};
  }

  store::testing::TempFolder folder;
  ManualScheduler clock;
  std::unique_ptr<store::Database> database;
  std::unique_ptr<ChangeQueue> queue;
  std::unique_ptr<store::StoreServices> services;
  std::optional<std::string> anonymousId;
  int pushRequests = 0;
  bool offline = false;
};

TEST_F(ChangeQueueTest, EachItemIsWrittenWithItsChangeAndABurstAsksForOnePush) {
  for (int i = 0; i < 49; ++i) {
    ASSERT_TRUE(services->projects.saveProject(project("project-" + std::to_string(i), "P")));
    EXPECT_EQ(queued(), static_cast<std::size_t>(i + 1));  // on disk when the save returns
    clock.advance(1);
  }
  clock.advance(config::SYNC_BATCH_FLUSH_DELAY - 50);  // 99 ms after the first save
  EXPECT_EQ(pushRequests, 0);
  EXPECT_EQ(queue->pendingBatchSize(), 49u);
  clock.advance(1);  // 100 ms after the first save: one push request for all 49
  EXPECT_EQ(pushRequests, 1);

  for (int i = 0; i < 49; ++i) ASSERT_TRUE(services->projects.saveProject(project("project-b" + std::to_string(i), "P")));
  EXPECT_EQ(pushRequests, 1);
  ASSERT_TRUE(services->projects.saveProject(project("project-b49", "P")));  // the 50th asks at once
  EXPECT_EQ(queued(), 99u);
  EXPECT_FALSE(queue->flushScheduled());
  EXPECT_EQ(pushRequests, 2);

  // Offline: the items are written, but no push run is requested.
  offline = true;
  ASSERT_TRUE(services->projects.saveProject(project("project-c", "P")));
  clock.advance(config::SYNC_BATCH_FLUSH_DELAY);
  EXPECT_EQ(queued(), 100u);
  EXPECT_EQ(pushRequests, 2);
}

// A kill right after a write returns (no timer ever runs, nothing is closed): another connection to the file finds
// every change together with its item, a delete above all, so no later sync can bring the record back.
TEST_F(ChangeQueueTest, AChangeAndItsItemAreOnDiskTogetherWhenTheWriteReturns) {
  ASSERT_TRUE(services->projects.saveProject(project("project-a", "A")));
  const Json note{{"id", "note-1"},         {"scriptId", "s-1"},   {"content", "text"},  {"color", "yellow"},
                  {"inlineMarkId", "mark-1"}, {"createdBy", "u-1"}, {"createdByName", "U"}, {"createdAt", 1},
                  {"updatedAt", 1}};
  ASSERT_TRUE(services->records.saveRecord(Collection::Notes, note));
  ASSERT_TRUE(services->records.updateInPlace(Collection::Notes, "note-1",
                                              [](Json& record, std::int64_t) { record["color"] = "red"; }));
  ASSERT_TRUE(services->records.removeRecord(Collection::Projects, "project-a").value());
  EXPECT_TRUE(queue->flushScheduled());  // the push request is still to come

  auto other = store::Database::open(folder.path() / "varlunedb.sqlite", clock.nowMs());
  ASSERT_TRUE(other);
  const auto onDisk = other.value()->findInWriteOrder(Collection::SyncQueue).value();
  ASSERT_EQ(onDisk.size(), 4u);
  EXPECT_EQ(onDisk[0]["operation"], "create");
  EXPECT_EQ(onDisk[1]["documentId"], "note-1");
  EXPECT_EQ(onDisk[2]["data"]["color"], "red");
  EXPECT_EQ(onDisk[3]["operation"], "delete");
  EXPECT_EQ(onDisk[3]["documentId"], "project-a");
  EXPECT_FALSE(other.value()->get(Collection::Projects, "project-a").value().has_value());
}

TEST_F(ChangeQueueTest, EveryKindOfWriteLeavesItsItem) {
  anonymousId = "user-anon";
  ASSERT_TRUE(services->projects.saveProject(project("project-a", "A", "user-anon")));
  ASSERT_TRUE(services->projects.saveProject(project("project-a", "A2")));
  ASSERT_TRUE(services->accessors.saveUserPreferences({{"id", "prefs-user-anon"}, {"userId", "user-anon"}}));
  ASSERT_TRUE(services->accessors.saveUserPreferences({{"id", "prefs-user-9"}, {"userId", "user-9"}}));
  ASSERT_TRUE(services->records.removeRecord(Collection::Projects, "project-a").value());

  const auto all = items();
  ASSERT_EQ(all.size(), 4u);  // the anonymous user's preferences are never queued
  EXPECT_EQ(all[0]["operation"], "create");
  EXPECT_EQ(all[0]["data"]["name"], "A");
  EXPECT_EQ(all[1]["operation"], "update");
  EXPECT_EQ(all[2]["documentId"], "prefs-user-9");
  EXPECT_EQ(all[3]["operation"], "delete");
  EXPECT_FALSE(all[3].contains("data"));
  EXPECT_EQ(all[3]["retryCount"], 0);
  EXPECT_EQ(all[3]["createdAt"], clock.nowMs());
  EXPECT_TRUE(all[0]["id"].get<std::string>().starts_with("projects-project-a-"));
  EXPECT_EQ(database->get(Collection::UserPreferences, "prefs-user-anon").value().value()["syncStatus"], "pending");

  // A record id too long for the item id: the item is still written, with the whole id as documentId.
  const std::string longId = "note-" + std::string(95, 'n');
  const std::string itemId = ChangeQueue::itemId("notes", longId, clock.nowMs());
  EXPECT_LE(itemId.size(), 100u);
  ASSERT_TRUE(queue->enqueueChange("notes", longId, store::ChangeOperation::Delete, std::nullopt));
  queue->flush();
  EXPECT_EQ(items().back()["documentId"], longId);
}

TEST_F(ChangeQueueTest, CompactionKeepsTheLatestSnapshotOfEachRecord) {
  for (const char* name : {"first", "second", "third"}) {
    ASSERT_TRUE(services->projects.saveProject(project("project-a", name)));
  }
  ASSERT_TRUE(services->projects.saveProject(project("project-b", "only")));
  queue->flush();
  EXPECT_EQ(queued(), 4u);
  EXPECT_EQ(queue->compact(), 2u);  // same creation time: the one written last wins
  const auto all = items();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["data"]["name"], "third");
  EXPECT_EQ(all[1]["data"]["name"], "only");

  // Passing the threshold compacts on its own.
  for (int i = 0; i < config::SYNC_QUEUE_COMPACTION_THRESHOLD; ++i) {
    clock.advance(1);
    ASSERT_TRUE(services->projects.saveProject(project("project-" + std::to_string(i % 10), std::to_string(i))));
  }
  clock.advance(config::SYNC_BATCH_FLUSH_DELAY);
  EXPECT_EQ(queued(), 12u);  // 502 items after the tenth full gathering: one per record
  for (const auto& item : items()) {
    if (item["documentId"] == "project-9") {
      EXPECT_EQ(item["data"]["name"], "499");
    }
  }
}

TEST_F(ChangeQueueTest, CompactionCompletesAPartialUpdateAndKeepsAccountsApart) {
  std::string writer = "acct-1";
  queue->setWriterId([&writer] { return std::optional<std::string>(writer); });
  const Json note{{"id", "note-1"}, {"scriptId", "s-1"}, {"content", "first"}, {"color", "red"},
                  {"localModifiedAt", 5}};
  ASSERT_TRUE(queue->enqueueChange("notes", "note-1", store::ChangeOperation::Create, note));
  ASSERT_TRUE(queue->enqueueChange("notes", "note-1", store::ChangeOperation::Update,
                                   Json{{"id", "note-1"}, {"content", "second"}}));
  writer = "acct-2";  // another account wrote the same record id: its item is not merged into the first's
  ASSERT_TRUE(queue->enqueueChange("notes", "note-1", store::ChangeOperation::Update,
                                   Json{{"id", "note-1"}, {"content", "other"}}));
  queue->flush();
  EXPECT_EQ(queue->compact(), 1u);
  const auto all = items();
  ASSERT_EQ(all.size(), 2u);
  for (const auto& item : all) {
    if (item["accountId"] == "acct-1") {
      EXPECT_EQ(item["operation"], "create");
      EXPECT_EQ(item["data"], (Json{{"id", "note-1"}, {"scriptId", "s-1"}, {"content", "second"}, {"color", "red"},
                                    {"localModifiedAt", 5}}));
    } else {
      EXPECT_EQ(item["accountId"], "acct-2");
      EXPECT_EQ(item["data"]["content"], "other");
    }
  }
}

TEST_F(ChangeQueueTest, AnItemTheQueueRefusesLeavesTheOthersAlone) {
  ASSERT_TRUE(queue->enqueueChange("projects", "project-a", store::ChangeOperation::Update, Json{{"id", "project-a"}}));
  // Data that is not an object breaks the queue's schema: that item is refused, alone.
  EXPECT_FALSE(queue->enqueueChange("projects", "project-b", store::ChangeOperation::Update, Json("not a record")));
  ASSERT_TRUE(queue->enqueueChange("projects", "project-c", store::ChangeOperation::Delete, std::nullopt));
  queue->flush();
  const auto all = items();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["documentId"], "project-a");
  EXPECT_EQ(all[1]["documentId"], "project-c");
  EXPECT_EQ(pushRequests, 1);
}

}  // namespace
}  // namespace varlune::sync
