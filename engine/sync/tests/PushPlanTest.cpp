// What a push sends, worked out from queue items: the rules that keep records whole and accounts apart.
#include "engine/config/Configuration.hpp"
#include "engine/sync/PushPlan.hpp"
#include "engine/sync/Timestamps.hpp"
#include "engine/sync/WireNames.hpp"

#include <gtest/gtest.h>

#include <map>

namespace varlune::sync {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

Json item(const std::string& id, const std::string& collection, const std::string& record, const std::string& op,
          std::optional<Json> data = std::nullopt, const std::string& account = "acct-1") {
  Json entry{{"id", id},          {"collectionName", collection}, {"documentId", record}, {"operation", op},
             {"retryCount", 0},   {"createdAt", kNow - 1000},     {"accountId", account}};
  if (data) entry["data"] = *data;
  return entry;
}

const PlanInput kInput{"acct-1", std::string("user-anon"), kNow};

TEST(PushPlanTest, SendsEachRecordOnceAsItsLastOperation) {
  const Json prefs{{"id", "prefs-acct-1"}, {"userId", "acct-1"}, {"localModifiedAt", 5}, {"showMainSidebar", true}};
  const Json note{{"id", "note-1"}, {"scriptId", "s-1"}, {"content", "a"}, {"color", "red"}, {"localModifiedAt", 7}};
  const std::vector<Json> queue{
      // deleted, then made again under the same id: only the new record goes up, never a delete
      item("q1", "user_preferences", "prefs-acct-1", "delete"),
      item("q2", "user_preferences", "prefs-acct-1", "create", prefs),
      // a partial update onto a create that has not gone up: the record stays complete
      item("q3", "notes", "note-1", "create", note),
      item("q4", "notes", "note-1", "update", Json{{"id", "note-1"}, {"content", "b"}}),
      // created, then deleted: the delete goes up
      item("q5", "scenes", "scene-1", "create", Json{{"id", "scene-1"}, {"localModifiedAt", 1}}),
      item("q6", "scenes", "scene-1", "delete"),
      // the anonymous writer's project goes up as the account's
      item("q7", "projects", "p-1", "create",
           Json{{"id", "p-1"}, {"userId", "user-anon"}, {"syncStatus", "pending"}, {"localModifiedAt", 3}},
           "user-anon"),
      // another account's change stays in the queue
      item("q8", "projects", "p-2", "create", Json{{"id", "p-2"}, {"localModifiedAt", 3}}, "acct-2"),
  };
  const PushPlan plan = planPush(queue, kInput);
  ASSERT_EQ(plan.records.size(), 4u);
  EXPECT_EQ(plan.foreignItems, std::vector<std::string>{"q8"});

  // Push order: projects, scenes, notes, user_preferences.
  EXPECT_EQ(plan.records[0].recordId, "p-1");
  EXPECT_EQ(Json::parse(plan.records[0].wireText),
            (Json{{"id", "p-1"}, {"user_id", "acct-1"}, {"local_modified_at", 3}, {"deleted_at", nullptr}}));
  EXPECT_EQ(plan.records[1].recordId, "scene-1");
  EXPECT_EQ(plan.records[1].kind, PushKind::Delete);
  EXPECT_EQ(plan.records[1].itemIds, (std::vector<std::string>{"q5", "q6"}));
  EXPECT_EQ(Json::parse(plan.records[2].wireText), (Json{{"id", "note-1"}, {"script_id", "s-1"}, {"content", "b"}, {"color", "red"},
                                        {"local_modified_at", 7}}));
  EXPECT_EQ(plan.records[2].localModifiedAt, 7);
  EXPECT_EQ(plan.records[3].kind, PushKind::Upsert);
  EXPECT_EQ(plan.records[3].itemIds, (std::vector<std::string>{"q1", "q2"}));
  EXPECT_EQ(Json::parse(plan.records[3].wireText)["show_main_sidebar"], true);

  // The call's parameters are assembled from the records' text: one object, the records in slice order.
  const Json parameters = Json::parse(upsertParameters("notes", plan.records, {2, 0}));
  EXPECT_EQ(parameters["p_table_name"], "notes");
  ASSERT_EQ(parameters["p_data"].size(), 2u);
  EXPECT_EQ(parameters["p_data"][0]["content"], "b");
  EXPECT_EQ(parameters["p_data"][1]["id"], "p-1");
}

TEST(PushPlanTest, AWholeRecordWithoutATrashMarkTakesTheServersCopyOutOfTheTrash) {
  const Json script{{"id", "s-1"}, {"title", "Pilot"}, {"projectId", "p-1"}, {"localModifiedAt", 9}};
  const auto wireOf = [](const std::vector<Json>& queue) { return Json::parse(planPush(queue, kInput).records.at(0).wireText); };
  // Restored (a partial update clearing the mark), then edited before the push: the whole record goes up.
  const Json restored = wireOf({item("q1", "scripts", "s-1", "update", Json{{"id", "s-1"}, {"deletedAt", nullptr}}),
                                item("q2", "scripts", "s-1", "update", script)});
  ASSERT_TRUE(restored.contains("deleted_at")) << restored.dump();
  EXPECT_TRUE(restored.at("deleted_at").is_null());
  // A whole record in the trash keeps its mark; a partial update sends only what it touched.
  Json trashed = script;
  trashed["deletedAt"] = 1234;
  EXPECT_EQ(wireOf({item("q3", "scripts", "s-1", "update", trashed)}).at("deleted_at"), 1234);
  EXPECT_FALSE(wireOf({item("q4", "scripts", "s-1", "update", Json{{"id", "s-1"}, {"cursorPosition", "7"}})})
                   .contains("deleted_at"));
  // Records that have no trash never carry the field.
  EXPECT_FALSE(wireOf({item("q5", "notes", "n-1", "update", Json{{"id", "n-1"}, {"localModifiedAt", 9}})})
                   .contains("deleted_at"));
}

TEST(PushPlanTest, AnEditAfterAnUnansweredPushNamesTheEarlierSnapshots) {
  const auto script = [](std::int64_t at) {
    return Json{{"id", "s-1"}, {"title", "Pilot"}, {"projectId", "p-1"}, {"localModifiedAt", at},
                {std::string(kServerVersionField), "2027-01-01T00:00:00+00:00"}};
  };
  const auto wireOf = [](const std::vector<Json>& queue) { return Json::parse(planPush(queue, kInput).records.at(0).wireText); };
  // Sent (the answer lost), a caret moved, written again: the new snapshot names the one that may be on the server.
  const Json after = wireOf({item("q1", "scripts", "s-1", "update", script(100)),
                             item("q2", "scripts", "s-1", "update", Json{{"id", "s-1"}, {"cursorPosition", "3"}}),
                             item("q3", "scripts", "s-1", "update", script(200))});
  EXPECT_EQ(after.at("local_modified_at"), 200);
  EXPECT_EQ(after.at(kEarlierSnapshotsColumn), Json::array({100}));
  // A single snapshot, or one queued again after a delete, names none.
  EXPECT_FALSE(wireOf({item("q4", "scripts", "s-1", "update", script(100))}).contains(kEarlierSnapshotsColumn));
  EXPECT_FALSE(wireOf({item("q5", "scripts", "s-1", "update", script(100)), item("q6", "scripts", "s-1", "delete"),
                       item("q7", "scripts", "s-1", "create", script(300))})
                   .contains(kEarlierSnapshotsColumn));
}

TEST(PushPlanTest, TextThatIsNotUtf8GoesUpReplacedInsteadOfStoppingThePush) {
  const Json note{{"id", "note-1"}, {"content", "caf\xe9"}, {"localModifiedAt", 7}};
  const PushPlan plan = planPush({item("q1", "notes", "note-1", "create", note)}, kInput);
  ASSERT_EQ(plan.records.size(), 1u);
  EXPECT_EQ(Json::parse(plan.records[0].wireText)["content"], "caf\xef\xbf\xbd");
  EXPECT_EQ(plan.records[0].wireBytes, plan.records[0].wireText.size());
}

TEST(PushPlanTest, BackoffAndParkedItemsWaitAndTheEarliestRetryIsKnown) {
  Json failedTwice = item("q1", "projects", "p-1", "update", Json{{"id", "p-1"}, {"localModifiedAt", 1}});
  failedTwice["retryCount"] = 2;
  failedTwice["lastAttempt"] = kNow - 3000;  // its backoff is 10 s
  Json parked = item("q2", "projects", "p-2", "update", Json{{"id", "p-2"}, {"localModifiedAt", 1}});
  parked["retryCount"] = config::MAX_RETRY_COUNT;
  parked["parked"] = true;
  // A newer write of a parked record gives it a fresh chance; the parked item rides along.
  Json parkedThenWritten = parked;
  parkedThenWritten["id"] = "q3";
  parkedThenWritten["documentId"] = "p-3";
  const Json rewritten = item("q4", "projects", "p-3", "update", Json{{"id", "p-3"}, {"localModifiedAt", 2}});

  const PushPlan plan = planPush({failedTwice, parked, parkedThenWritten, rewritten}, kInput);
  ASSERT_EQ(plan.records.size(), 1u);
  EXPECT_EQ(plan.records[0].recordId, "p-3");
  EXPECT_EQ(plan.records[0].itemIds, (std::vector<std::string>{"q3", "q4"}));
  EXPECT_EQ(plan.waiting, 1u);
  EXPECT_EQ(plan.nextEligibleAt, kNow + 7000);

  EXPECT_TRUE(planPush({failedTwice}, PlanInput{"acct-1", std::nullopt, kNow + 7000}).records.size() == 1u);
  EXPECT_EQ(retryBackoff(0), 5000);
  EXPECT_EQ(retryBackoff(4), 80000);
  EXPECT_EQ(retryBackoff(9), 80000);
}

TEST(PushPlanTest, SlicesAreCutByCountAndBySize) {
  std::vector<RecordPush> records;
  std::vector<std::size_t> indexes;
  const auto add = [&](std::size_t bytes) {
    RecordPush push{store::Collection::Scripts, "s" + std::to_string(records.size())};
    push.wireBytes = bytes;
    indexes.push_back(records.size());
    records.push_back(push);
  };
  for (int i = 0; i < 120; ++i) add(100);
  auto slices = sliceUpserts(records, indexes);
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices[0].size(), 50u);
  EXPECT_EQ(slices[2].size(), 20u);

  records.clear();
  indexes.clear();
  const std::size_t big = config::SYNC_SLICE_MAX_BYTES / 3;
  for (int i = 0; i < 4; ++i) add(big);
  add(config::SYNC_SLICE_MAX_BYTES * 2);  // larger than a slice: it goes alone
  add(10);
  slices = sliceUpserts(records, indexes);
  ASSERT_EQ(slices.size(), 4u);
  EXPECT_EQ(slices[0].size(), 3u);
  EXPECT_EQ(slices[1].size(), 1u);
  EXPECT_EQ(slices[2].size(), 1u);
  EXPECT_EQ(slices[3].size(), 1u);
}

TEST(WireNamesTest, RecordsTravelInSnakeCaseWithoutLocalFieldsAndComeBackWhole) {
  const Json local{{"id", "p-1"},          {"openProjectIds", Json::array({"a"})}, {"uiOrder", "x"},
                   {"syncStatus", "pending"}, {"isDeleted", false},           {"remoteModifiedAt", 4},
                   {"_draft", true},          {"deletedAt", nullptr}};
  EXPECT_EQ(toWire(local), (Json{{"id", "p-1"}, {"open_project_ids", Json::array({"a"})}, {"ui_order", "x"},
                                 {"deleted_at", nullptr}}));
  const Json row{{"id", "p-1"}, {"open_project_ids", Json::array({"a"})}, {"deleted_at", nullptr},
                 {"server_updated_at", "2026-01-01T00:00:00Z"}};
  // The server's version stays on the device, local only, as the base of the next edit.
  EXPECT_EQ(fromWire(row), (Json{{"id", "p-1"}, {"openProjectIds", Json::array({"a"})},
                                 {"_serverUpdatedAt", "2026-01-01T00:00:00Z"}, {"syncStatus", "synced"}}));
  EXPECT_FALSE(replicatedCollection("sync_queue"));
  EXPECT_TRUE(replicatedCollection("script_versions"));
}

TEST(TimestampsTest, ServerTimesCompareAcrossOffsetsAndStepBack) {
  EXPECT_EQ(parseIsoTime("1970-01-01T00:00:01.5Z"), 1500);
  EXPECT_EQ(parseIsoTime("2026-12-14T17:40:00.123456+01:00"), parseIsoTime("2026-12-14T16:40:00.123Z"));
  EXPECT_FALSE(parseIsoTime("yesterday"));
  EXPECT_FALSE(earlierThan("2026-12-14T16:40:00+00:00", "2026-12-14T17:39:00+01:00"));
  EXPECT_TRUE(earlierThan("2026-12-14T16:38:00Z", "2026-12-14T17:39:00+01:00"));
  EXPECT_EQ(minusOneSecond("2026-12-14 16:40:00.5+00"), "2026-12-14T16:39:59.500Z");
}

// Each snapshot names the server version its edit was built on; an item rebased after an earlier snapshot's push
// names the newer one. Preferences (no words of the writer, written by every device) go without a base.
TEST(PushPlanTest, SnapshotsCarryTheServerVersionTheyWereBuiltOn) {
  const Json script{{"id", "s-1"}, {"title", "T"}, {"localModifiedAt", 9}, {"_serverUpdatedAt", "2026-01-01T10:00:00+00:00"}};
  const Json partial{{"id", "n-1"}, {"content", "x"}, {"_serverUpdatedAt", "2026-01-01T11:00:00+00:00"}};
  const Json prefs{{"id", "prefs-acct-1"}, {"userId", "acct-1"}, {"localModifiedAt", 5},
                   {"_serverUpdatedAt", "2026-01-01T12:00:00+00:00"}};
  Json rebased = item("q3", "scripts", "s-2", "update", Json{{"id", "s-2"}, {"localModifiedAt", 4},
                                                             {"_serverUpdatedAt", "2026-01-01T08:00:00+00:00"}});
  rebased["baseVersion"] = "2026-01-01T09:30:00+00:00";
  const PushPlan plan = planPush({item("q1", "scripts", "s-1", "update", script), item("q2", "notes", "n-1", "update", partial),
                                  rebased, item("q4", "user_preferences", "prefs-acct-1", "update", prefs),
                                  item("q5", "scripts", "s-3", "update",
                                       Json{{"id", "s-3"}, {"cursorPosition", "{}"},
                                            {"_serverUpdatedAt", "2026-01-01T07:00:00+00:00"}})},
                                 kInput);
  std::map<std::string, Json> sent;
  for (const RecordPush& record : plan.records) sent[record.recordId] = Json::parse(record.wireText);
  EXPECT_EQ(sent["s-1"]["server_updated_at"], "2026-01-01T10:00:00+00:00");
  EXPECT_FALSE(sent["s-1"].contains("_serverUpdatedAt"));
  EXPECT_EQ(sent["n-1"]["server_updated_at"], "2026-01-01T11:00:00+00:00");
  EXPECT_EQ(sent["s-2"]["server_updated_at"], "2026-01-01T09:30:00+00:00");
  EXPECT_FALSE(sent["prefs-acct-1"].contains("server_updated_at"));
  EXPECT_EQ(sent["s-3"]["server_updated_at"], "2026-01-01T07:00:00+00:00");  // a caret too: the row may hold more
}

}  // namespace
}  // namespace varlune::sync
