// The three sync functions over HTTP against the stand-in and a real PostgreSQL server: round trips, the answers the
// sync engine relies on, conflicts and refusals, the sealing of each account's rows, and hostile input.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <thread>
#include <utility>

#include "cloud/standin/Database.hpp"
#include "cloud/tests/SyncRecords.hpp"

namespace varlune::cloud::testing {
namespace {

// The tables whose rows belong to a script, in the order a pull lists them after "scripts". The
// round-trip test and the project deletion test loop over this list, so a table added here is
// covered by both, but childRecord has to be able to build a row for it, and the expected key
// order in the round-trip test has to name it.
const char* const kChildTables[] = {"script_metadata", "scenes",   "outlines", "characters",
                                    "locations",       "props",    "notes",    "script_versions"};

// Gives each test an account of its own and row ids that start with part of that account's id. The
// tests share one database and leave their rows behind, and an id used by one account is refused
// to another, so fixed ids would make tests fail on each other's leftovers.
class SyncApi : public ::testing::Test {
 protected:
  // createAccount reports a failed sign-up by an empty id. The fatal assertion stops here in that
  // case, and GoogleTest then skips the test body instead of running it without a token.
  void SetUp() override {
    owner = client.createAccount("owner");
    ASSERT_FALSE(owner.id.empty());
    // An account id starting with "3f2a9c1e-" gives the same text as prefix, so its project is
    // called "3f2a9c1e-project".
    prefix = owner.id.substr(0, 8) + "-";
  }

  // One project and one script of the owner, pushed.
  void pushProjectAndScript(long long modifiedAt = 1000) {
    // The project has to go in first, since a script whose project is not there is refused. A
    // fatal assertion in this helper leaves only the helper, not the test that called it.
    Reply project = upsert(client, owner, "projects", json::array({projectRecord(owner, prefix + "project", modifiedAt)}));
    ASSERT_EQ(project.status, 200) << project.text;
    // Status 200 only says that the call was processed. Refusals of single records are reported
    // inside the body, so the count is what proves that the row was stored.
    ASSERT_EQ(project.body["summary"]["updated"], 1) << project.text;
    Reply script = upsert(client, owner, "scripts",
                          json::array({scriptRecord(prefix + "script", prefix + "project", modifiedAt)}));
    ASSERT_EQ(script.status, 200) << script.text;
    ASSERT_EQ(script.body["summary"]["updated"], 1) << script.text;
  }

  // The server version of the owner's script as a pull hands it to a device: the base of that device's next edit.
  json pulledScriptVersion() {
    // The reply stays in a named variable because the row is read through a pointer after the pull
    // has returned.
    Reply base = pull(client, owner);
    const json* row = pulledRow(base, "scripts", prefix + "script");
    // Without such a row the result is a null value, so callers first assert that they got a
    // string before they use it as a base.
    return row != nullptr ? (*row)["server_updated_at"] : json();
  }

  // Takes the server's address and the publishable key from the environment variables
  // VARLUNE_CLOUD_URL and VARLUNE_CLOUD_API_KEY. The account is passed with each call, so one
  // client can act for several accounts in a test.
  CloudClient client;
  Account owner;
  std::string prefix;
};

TEST_F(SyncApi, EveryTableRoundTripsThroughPushAndPull) {
  pushProjectAndScript();
  for (const char* table : kChildTables) {
    Reply reply = upsert(client, owner, table,
                         json::array({childRecord(table, prefix + table + "-1", prefix + "script"),
                                      childRecord(table, prefix + table + "-2", prefix + "script")}));
    ASSERT_EQ(reply.status, 200) << table << ": " << reply.text;
    // Comparing the whole object also catches a summary with additional or missing counters.
    // Results are expected in the order the records were sent, which is why entry 0 is checked
    // against the first id.
    EXPECT_EQ(reply.body["summary"], (json{{"updated", 2}, {"conflicts", 0}, {"errors", 0}})) << table;
    ASSERT_EQ(reply.body["results"].size(), 2u);
    const json& first = reply.body["results"][0];
    EXPECT_EQ(first["id"], prefix + table + "-1");
    EXPECT_EQ(first["status"], "updated");
    EXPECT_TRUE(first["server_updated_at"].is_string()) << first;  // the base of the device's next edit
  }
  // Preferences hang from the account rather than from a script, and their id is derived from the
  // account's, so they are pushed outside the loop over the child tables.
  Reply prefs = upsert(client, owner, "user_preferences", json::array({preferencesRecord(owner)}));
  EXPECT_EQ(prefs.body["summary"]["updated"], 1) << prefs.text;

  Reply pulled = pull(client, owner);
  ASSERT_EQ(pulled.status, 200) << pulled.text;
  EXPECT_TRUE(pulled.body["server_time"].is_string());
  EXPECT_EQ(pulledIds(pulled, "projects"), (std::set<std::string>{prefix + "project"}));
  EXPECT_EQ(pulledIds(pulled, "scripts"), (std::set<std::string>{prefix + "script"}));
  EXPECT_EQ(pulledIds(pulled, "user_preferences"), (std::set<std::string>{"prefs-" + owner.id}));
  for (const char* table : kChildTables) {
    EXPECT_EQ(pulledIds(pulled, table), (std::set<std::string>{prefix + table + "-1", prefix + table + "-2"})) << table;
    // Every field comes back as sent, plus the server's time; nothing internal leaks into a row.
    const json* row = pulledRow(pulled, table, prefix + table + "-1");
    ASSERT_NE(row, nullptr);
    json sent = childRecord(table, prefix + table + "-1", prefix + "script");
    // The loop runs over the fields that were sent, so a field the server adds would go unnoticed
    // here. The time it must add and the owner it must not reveal are therefore checked on their
    // own below.
    for (const auto& [field, value] : sent.items()) {
      EXPECT_EQ((*row)[field], value) << table << "." << field;
    }
    EXPECT_TRUE((*row)["server_updated_at"].is_string()) << table;
    EXPECT_FALSE(row->contains("owner_id")) << table;
  }
  const json* script = pulledRow(pulled, "scripts", prefix + "script");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ((*script)["scene_ids"], json::array({"scene-a", "scene-b"}));
  EXPECT_EQ((*script)["is_favorite"], true);
  EXPECT_EQ((*script)["deleted_at"], nullptr);  // a field never set comes back as null (absent locally)
  EXPECT_FALSE(script->contains("owner_id"));
  const json* preferences = pulledRow(pulled, "user_preferences", "prefs-" + owner.id);
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ((*preferences)["open_project_ids"], json::array({"project-1"}));
  EXPECT_EQ((*preferences)["editor_font_size"], 16);

  // The tables come in the order the client applies them, then the time.
  std::vector<std::string> keys;
  // nlohmann::json keeps object keys sorted by name, which loses the order on the wire. The raw
  // text is parsed again with the order-preserving type to see it.
  nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(pulled.text);
  for (const auto& [key, value] : ordered.items()) keys.push_back(key);
  // Parents stand before the rows that refer to them: projects, then scripts, then what belongs to
  // a script. A client that applies the tables in this order has each parent in place before its
  // children arrive.
  EXPECT_EQ(keys, (std::vector<std::string>{"projects", "scripts", "script_metadata", "scenes", "outlines",
                                            "characters", "locations", "props", "notes", "script_versions",
                                            "user_preferences", "deletions", "server_time",
                                            "deletions_complete"}));
}

TEST_F(SyncApi, ConflictsForeignKeyAndPermanentErrorsPerRecord) {
  pushProjectAndScript(1000);
  // None of the script records in this test names a base version, so the time decides. Against the
  // stored 1000, a record from 999 is a conflict, one from exactly 1000 still goes in, and one
  // from 2000 replaces it.
  json stale = scriptRecord(prefix + "script", prefix + "project", 999);
  stale["title"] = "Older edit";
  json same = scriptRecord(prefix + "script", prefix + "project", 1000);
  json newer = scriptRecord(prefix + "script", prefix + "project", 2000);
  newer["title"] = "Newer edit";
  // A partial record for an existing row needs neither the remaining fields nor a time. It is
  // expected to change the cursor position only and to leave the title and time of the record
  // before it.
  json partial = {{"id", prefix + "script"}, {"cursor_position", "{\"anchorOffset\":3}"}};
  json orphan = childRecord("scenes", prefix + "orphan-scene", prefix + "no-such-script");
  // The same kind of incomplete record is refused when its id is new, because there is no stored
  // row to supply the rest.
  json missingRequired = {{"id", prefix + "new-script"}, {"project_id", prefix + "project"}, {"local_modified_at", 1}};
  json unknownField = scriptRecord(prefix + "script-x", prefix + "project");
  unknownField["owner_id"] = owner.id;
  json wrongType = scriptRecord(prefix + "script-y", prefix + "project");
  wrongType["original_size"] = "large";
  json noId = {{"title", "x"}};

  // Good and bad records share one call to show that each is judged alone and in order: the
  // refused ones neither fail the call nor undo their neighbours, and even a bare number gets a
  // result of its own.
  Reply reply = upsert(client, owner, "scripts",
                       json::array({stale, same, newer, partial, missingRequired, unknownField, wrongType, noId, 42}));
  ASSERT_EQ(reply.status, 200) << reply.text;
  const json& results = reply.body["results"];
  // The size has to be settled before the loop, which uses the same index for the nine expected
  // values.
  ASSERT_EQ(results.size(), 9u) << reply.text;
  const char* expected[] = {"conflict", "updated", "updated", "updated", "permanent_error",
                            "permanent_error", "permanent_error", "permanent_error", "permanent_error"};
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i]["status"], expected[i]) << "record " << i << ": " << results[i];
    if (std::string(expected[i]) != "updated") {
      // A permanent error explains itself in "error". A conflict carries no such text; it gives
      // the time of the server's row instead, as checked below.
      EXPECT_EQ(results[i].contains("error"), std::string(expected[i]) != "conflict") << results[i];
    }
  }
  EXPECT_TRUE(results[0]["server_modified_at"].is_string());
  EXPECT_EQ(results[5]["error"], "Unknown field: owner_id");
  // The three counters add up to the nine records sent, so each record is counted exactly once.
  EXPECT_EQ(reply.body["summary"], (json{{"updated", 3}, {"conflicts", 1}, {"errors", 5}}));

  // A missing parent has a status of its own, apart from the permanent errors: the record itself
  // is well formed and only lacks the row it refers to.
  Reply fk = upsert(client, owner, "scenes", json::array({orphan}));
  EXPECT_EQ(fk.body["results"][0]["status"], "fk_error") << fk.text;
  json tooLarge = preferencesRecord(owner);
  // The round-trip test stores a font size of 16, while 99 is expected to be refused for its value
  // although its type is right.
  tooLarge["editor_font_size"] = 99;
  Reply bounds = upsert(client, owner, "user_preferences", json::array({tooLarge}));
  EXPECT_EQ(bounds.body["results"][0]["status"], "permanent_error") << bounds.text;

  // The stored script is the newer edit, with the partial update on top; the refused records left nothing.
  Reply pulled = pull(client, owner);
  const json* script = pulledRow(pulled, "scripts", prefix + "script");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ((*script)["title"], "Newer edit");
  // The time is still the 2000 of the full edit, which shows that the partial record without a
  // time did not reset it.
  EXPECT_EQ((*script)["local_modified_at"], 2000);
  EXPECT_EQ((*script)["cursor_position"], "{\"anchorOffset\":3}");
  EXPECT_EQ(pulledIds(pulled, "scripts"), (std::set<std::string>{prefix + "script"}));
  EXPECT_TRUE(pulledIds(pulled, "scenes").empty());
}

// Device A pushes a rewrite; device B, whose edit was built on the version before it, pushes later (a newer
// local_modified_at): B is refused as a conflict, A's rewrite stays. Records without a base keep the old rule.
TEST_F(SyncApi, ARecordBuiltOnAnOlderServerVersionIsAConflictWhateverItsTime) {
  pushProjectAndScript(1000);
  const std::string id = prefix + "script";
  // This is the version both devices have seen. It is the base for A's rewrite as well as for B's
  // later edit, so only the first of the two can still match the stored row.
  const json seen = pulledScriptVersion();
  ASSERT_TRUE(seen.is_string());

  json rewrite = scriptRecord(id, prefix + "project", 2000);
  rewrite["title"] = "Rewritten on A";
  rewrite["server_updated_at"] = seen;
  Reply first = upsert(client, owner, "scripts", json::array({rewrite}));
  ASSERT_EQ(first.body["results"][0]["status"], "updated") << first.text;
  const json afterRewrite = first.body["results"][0]["server_updated_at"];
  ASSERT_TRUE(afterRewrite.is_string());
  // A stored write has to move the version. If it stayed the same, B's old base would look current
  // and its edit would replace the rewrite.
  EXPECT_NE(afterRewrite, seen);

  // By time alone this edit would win, 3000 against 2000. It is refused because its base is the
  // version before the rewrite.
  json fix = scriptRecord(id, prefix + "project", 3000);
  fix["title"] = "One word fixed on B";
  fix["server_updated_at"] = seen;
  // The base also counts for a partial record without a time, so a mere cursor move cannot slip in
  // over a version the device has not seen.
  json partial = {{"id", id}, {"cursor_position", "{}"}, {"server_updated_at", seen}};
  Reply second = upsert(client, owner, "scripts", json::array({fix, partial}));
  EXPECT_EQ(second.body["results"][0]["status"], "conflict") << second.text;
  // The conflict names the version that stands on the server, here the one A received for its
  // rewrite.
  EXPECT_EQ(second.body["results"][0]["server_modified_at"], afterRewrite);
  EXPECT_EQ(second.body["results"][1]["status"], "conflict") << second.text;

  // A's own resend (its answer lost) is no conflict; an edit built on the current version goes in; a record without
  // a base (an older client) is judged by its time as before.
  Reply resend = upsert(client, owner, "scripts", json::array({rewrite}));
  // The resend has the same outdated base as B's edit, yet it is expected to pass. What sets it
  // apart is its time: 2000 is exactly what the stored row carries.
  EXPECT_EQ(resend.body["results"][0]["status"], "updated") << resend.text;
  json onTop = scriptRecord(id, prefix + "project", 2500);
  onTop["title"] = "Built on the rewrite";
  // The base is taken from the answer to the resend rather than from the first rewrite, so the
  // test holds whether or not a resend moves the version.
  onTop["server_updated_at"] = resend.body["results"][0]["server_updated_at"];
  EXPECT_EQ(upsert(client, owner, "scripts", json::array({onTop})).body["results"][0]["status"], "updated");
  // No base is given, so the times are compared: 2400 is older than the stored 2500 and the record
  // is a conflict.
  json oldClient = scriptRecord(id, prefix + "project", 2400);
  EXPECT_EQ(upsert(client, owner, "scripts", json::array({oldClient})).body["results"][0]["status"], "conflict");

  const Reply last = pull(client, owner);
  const json* stored = pulledRow(last, "scripts", id);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ((*stored)["title"], "Built on the rewrite");
}

// A pushes a snapshot and never hears back, then edits again on the same base: naming the unanswered snapshot lets
// the edit go over A's own row; naming it does not let an edit go over another device's row written since.
TEST_F(SyncApi, AnEditAfterAnUnansweredPushGoesOverTheDevicesOwnRow) {
  pushProjectAndScript(1000);
  const std::string id = prefix + "script";
  const json seen = pulledScriptVersion();
  ASSERT_TRUE(seen.is_string());

  json unanswered = scriptRecord(id, prefix + "project", 2000);
  unanswered["server_updated_at"] = seen;
  // The row is stored with time 2000 and gets a new version. The test never reads that version
  // from the answer, which puts it in the place of a device whose answer was lost.
  ASSERT_EQ(upsert(client, owner, "scripts", json::array({unanswered})).body["results"][0]["status"], "updated");

  // The base is still the one from before the unanswered push, so on its own this edit cannot be
  // told from one that overlooks another device's work.
  json next = scriptRecord(id, prefix + "project", 3000);
  next["title"] = "Typed after the cut";
  next["server_updated_at"] = seen;
  EXPECT_EQ(upsert(client, owner, "scripts", json::array({next})).body["results"][0]["status"], "conflict")
      << "without naming the earlier snapshot, the row looks like another device's";
  // One match in the list is enough. The stored row carries 2000, which is listed; 1500 matches
  // nothing and does no harm.
  next["prior_local_modified_at"] = json::array({1500, 2000});
  Reply over = upsert(client, owner, "scripts", json::array({next}));
  EXPECT_EQ(over.body["results"][0]["status"], "updated") << over.text;

  // Another device writes on top; the same device's stale base and earlier times do not reach over that row.
  json other = scriptRecord(id, prefix + "project", 2600);
  other["title"] = "Written on B";
  other["server_updated_at"] = over.body["results"][0]["server_updated_at"];
  ASSERT_EQ(upsert(client, owner, "scripts", json::array({other})).body["results"][0]["status"], "updated");
  json stale = scriptRecord(id, prefix + "project", 4000);
  stale["server_updated_at"] = seen;
  // The stored row has time 2600, which is not in this list, so the row is not the device's own.
  // Neither the listed times nor the newer 4000 help.
  stale["prior_local_modified_at"] = json::array({2000, 3000});
  EXPECT_EQ(upsert(client, owner, "scripts", json::array({stale})).body["results"][0]["status"], "conflict");

  const Reply last = pull(client, owner);
  const json* stored = pulledRow(last, "scripts", id);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ((*stored)["title"], "Written on B");
  // The list of earlier times only steers the decision about a push. It is not a field of the
  // script and must not come back in a pull.
  EXPECT_FALSE(stored->contains("prior_local_modified_at"));
}

TEST_F(SyncApi, BulkDeleteCountsAndTakesChildrenAlong) {
  pushProjectAndScript();
  ASSERT_EQ(upsert(client, owner, "scenes",
                   json::array({childRecord("scenes", prefix + "s1", prefix + "script"),
                                childRecord("scenes", prefix + "s2", prefix + "script"),
                                childRecord("scenes", prefix + "s3", prefix + "script")}))
                .body["summary"]["updated"],
            3);

  // "requested" counts the ids sent and "deleted" the rows really removed. The unknown id is no
  // error; it only makes the two numbers differ, 3 against 2.
  Reply deleted = removeRows(client, owner, "scenes", json::array({prefix + "s1", prefix + "s2", prefix + "gone"}));
  ASSERT_EQ(deleted.status, 200) << deleted.text;
  EXPECT_EQ(deleted.body, (json{{"deleted", 2}, {"requested", 3}}));
  // An empty list is a valid call that removes nothing, not a malformed one.
  EXPECT_EQ(removeRows(client, owner, "scenes", json::array()).body, (json{{"deleted", 0}, {"requested", 0}}));
  EXPECT_EQ(pulledIds(pull(client, owner), "scenes"), (std::set<std::string>{prefix + "s3"}));

  // Deleting the project removes its script and the script's rows.
  EXPECT_EQ(removeRows(client, owner, "projects", json::array({prefix + "project"})).body["deleted"], 1);
  Reply pulled = pull(client, owner);
  EXPECT_TRUE(pulledIds(pulled, "scripts").empty());
  EXPECT_TRUE(pulledIds(pulled, "scenes").empty());
}

TEST_F(SyncApi, ChangesSinceReturnsExactlyTheRowsChangedAfterTheTime) {
  pushProjectAndScript();
  json first = json::array();
  for (int i = 0; i < 5; ++i) first.push_back(childRecord("characters", prefix + "c" + std::to_string(i), prefix + "script"));
  ASSERT_EQ(upsert(client, owner, "characters", first).body["summary"]["updated"], 5);

  Reply before = pull(client, owner);
  ASSERT_EQ(before.status, 200);
  // The server's own time from one pull is the starting point of the next. Using it instead of the
  // test machine's clock keeps the result independent of any difference between the two clocks.
  std::string since = before.body["server_time"];
  EXPECT_EQ(pulledIds(before, "characters").size(), 5u);

  // c1 already exists and c9 is new, so changed rows and added rows are both covered.
  json later = json::array({childRecord("characters", prefix + "c1", prefix + "script", 3000),
                            childRecord("characters", prefix + "c9", prefix + "script", 3000)});
  ASSERT_EQ(upsert(client, owner, "characters", later).body["summary"]["updated"], 2);
  ASSERT_EQ(upsert(client, owner, "notes", json::array({childRecord("notes", prefix + "n1", prefix + "script")}))
                .body["summary"]["updated"],
            1);
  // A conflict changes nothing, so it is not a change either.
  ASSERT_EQ(upsert(client, owner, "characters", json::array({childRecord("characters", prefix + "c2", prefix + "script", 1)}))
                .body["summary"]["conflicts"],
            1);

  Reply after = pull(client, owner, since);
  ASSERT_EQ(after.status, 200) << after.text;
  EXPECT_EQ(pulledIds(after, "characters"), (std::set<std::string>{prefix + "c1", prefix + "c9"}));
  EXPECT_EQ(pulledIds(after, "notes"), (std::set<std::string>{prefix + "n1"}));
  // A changed child does not mark its parents as changed: the script and the project were last
  // written before the starting time.
  EXPECT_TRUE(pulledIds(after, "projects").empty());
  EXPECT_TRUE(pulledIds(after, "scripts").empty());

  Reply nothing = pull(client, owner, after.body["server_time"]);
  for (const auto& [table, rows] : nothing.body.items()) {
    // These two keys hold a time and a flag. Every other key holds a list, the deletions included,
    // and has to be empty when nothing happened since the last pull.
    if (table != "server_time" && table != "deletions_complete") {
      EXPECT_TRUE(rows.empty()) << table;
    }
  }
  EXPECT_EQ(pull(client, owner, "").status, 400);  // not a time
}

TEST_F(SyncApi, AnAccountCannotReadOverwriteOrDeleteAnothersRows) {
  pushProjectAndScript(1000);
  ASSERT_EQ(upsert(client, owner, "notes", json::array({childRecord("notes", prefix + "note", prefix + "script")}))
                .body["summary"]["updated"],
            1);
  ASSERT_EQ(upsert(client, owner, "user_preferences", json::array({preferencesRecord(owner)})).body["summary"]["updated"], 1);
  Account intruder = client.createAccount("intruder");
  ASSERT_FALSE(intruder.id.empty());

  struct Attempt {
    const char* what;
    std::string table;
    json record;
    const char* status;
  };
  // The time 999999 is far newer than the stored 1000. If only the times were compared these
  // records would win, so a refusal shows that ownership is checked.
  json hijackedScript = scriptRecord(prefix + "script", prefix + "project", 999999);
  hijackedScript["title"] = "Hijacked";
  json hijackedNote = childRecord("notes", prefix + "note", prefix + "script", 999999);
  hijackedNote["content"] = "Hijacked";
  json prefsOfOwner = preferencesRecord(owner, 999999);
  // This project names the intruder as its user and is valid in itself, but its id is already
  // taken by the owner's project. The refusal must not turn into an overwrite or a change of
  // owner.
  json ownerProjectForIntruder = projectRecord(intruder, prefix + "project", 999999);
  // Two kinds of refusal are expected. Writing over the owner's rows or in the owner's name is a
  // permanent error, while a new row under the owner's project or script gets the status that a
  // parent which does not exist would give.
  Attempt attempts[] = {
      {"overwrite the owner's script", "scripts", hijackedScript, "permanent_error"},
      {"overwrite the owner's note", "notes", hijackedNote, "permanent_error"},
      {"take over the owner's project id", "projects", ownerProjectForIntruder, "permanent_error"},
      {"a project in the owner's name", "projects", projectRecord(owner, prefix + "planted"), "permanent_error"},
      {"preferences in the owner's name", "user_preferences", prefsOfOwner, "permanent_error"},
      {"a script in the owner's project", "scripts", scriptRecord(prefix + "planted", prefix + "project"), "fk_error"},
      {"a scene in the owner's script", "scenes", childRecord("scenes", prefix + "planted", prefix + "script"), "fk_error"},
  };
  for (const Attempt& attempt : attempts) {
    Reply reply = upsert(client, intruder, attempt.table, json::array({attempt.record}));
    // The call itself succeeds for the intruder, who is a signed-in user of the same functions;
    // the refusal stands in the result of the record.
    ASSERT_EQ(reply.status, 200) << attempt.what << ": " << reply.text;
    EXPECT_EQ(reply.body["results"][0]["status"], attempt.status) << attempt.what << ": " << reply.text;
    EXPECT_EQ(reply.body["summary"]["updated"], 0) << attempt.what;
  }
  for (const char* table : {"projects", "scripts", "notes", "user_preferences"}) {
    // The same list is sent for each table, and in each one of the ids belongs to a real row of
    // the owner. A count of 0 is also what an unknown id gives.
    json ids = json::array({prefix + "project", prefix + "script", prefix + "note", "prefs-" + owner.id});
    EXPECT_EQ(removeRows(client, intruder, table, ids).body["deleted"], 0) << table;
  }
  // The last argument asks for the owner's rows while the token is the intruder's. The function
  // takes the user id as a parameter, so it has to be compared with the caller.
  Reply foreignPull = pull(client, intruder, "1970-01-01T00:00:00Z", owner.id);
  EXPECT_EQ(foreignPull.status, 403) << foreignPull.text;
  Reply ownPull = pull(client, intruder);
  // None of the intruder's pushes was accepted, so its own pull has to be empty in every list. A
  // row here would be either a planted one or one of the owner's.
  for (const auto& [table, rows] : ownPull.body.items()) {
    if (table != "server_time" && table != "deletions_complete") {
      EXPECT_TRUE(rows.empty()) << table << ": " << rows;
    }
  }

  // The owner's rows are all there, unchanged.
  Reply pulled = pull(client, owner);
  EXPECT_EQ(pulledIds(pulled, "projects"), (std::set<std::string>{prefix + "project"}));
  EXPECT_EQ((*pulledRow(pulled, "scripts", prefix + "script"))["title"], "Script " + prefix + "script");
  EXPECT_EQ((*pulledRow(pulled, "notes", prefix + "note"))["content"], "note");
  // The owner's preferences still carry 1000, not the 999999 of the attempt made in the owner's
  // name.
  EXPECT_EQ((*pulledRow(pulled, "user_preferences", "prefs-" + owner.id))["local_modified_at"], 1000);
  EXPECT_TRUE(pulledIds(pulled, "scenes").empty());
}

// The (table, id) pairs of a pull's deletion log.
std::set<std::pair<std::string, std::string>> pulledDeletions(const Reply& reply) {
  // Being a set, the result ignores order and repeated entries. Tests that care about either look
  // at the raw list or its size.
  std::set<std::pair<std::string, std::string>> deletions;
  // A reply without a deletion list gives the same empty set as a list without entries.
  if (!reply.body.is_object() || !reply.body.contains("deletions")) return deletions;
  for (const json& entry : reply.body["deletions"]) {
    deletions.emplace(entry["table"].get<std::string>(), entry["id"].get<std::string>());
  }
  return deletions;
}

TEST_F(SyncApi, ADeletionAppearsInTheNextPullOnly) {
  pushProjectAndScript();
  ASSERT_EQ(upsert(client, owner, "scenes",
                   json::array({childRecord("scenes", prefix + "s1", prefix + "script"),
                                childRecord("scenes", prefix + "s2", prefix + "script")}))
                .body["summary"]["updated"],
            2);
  Reply before = pull(client, owner);
  ASSERT_EQ(before.status, 200) << before.text;
  EXPECT_TRUE(before.body["deletions"].empty()) << before.text;

  // Only rows actually deleted are logged: an id that never existed leaves nothing.
  ASSERT_EQ(removeRows(client, owner, "scenes", json::array({prefix + "s1", prefix + "never"})).body["deleted"], 1);
  // The starting time was taken before the deletion, so this pull covers it, while the next one
  // from its own server time does not.
  Reply after = pull(client, owner, before.body["server_time"]);
  ASSERT_EQ(after.status, 200) << after.text;
  ASSERT_EQ(after.body["deletions"].size(), 1u) << after.text;
  const json& entry = after.body["deletions"][0];
  EXPECT_EQ(entry["table"], "scenes");
  EXPECT_EQ(entry["id"], prefix + "s1");
  EXPECT_TRUE(entry["deleted_at"].is_string());
  EXPECT_EQ(entry.size(), 3u) << entry;  // nothing internal (owner) leaks
  EXPECT_EQ(pulledIds(after, "scenes"), std::set<std::string>{});

  // A full pull still tells a new device; a pull from the next time does not repeat it.
  EXPECT_EQ(pulledDeletions(pull(client, owner)), (std::set<std::pair<std::string, std::string>>{{"scenes", prefix + "s1"}}));
  EXPECT_TRUE(pull(client, owner, after.body["server_time"]).body["deletions"].empty());
}

TEST_F(SyncApi, DeletingAProjectLogsEverythingThatHungFromIt) {
  pushProjectAndScript();
  std::set<std::pair<std::string, std::string>> expected = {{"projects", prefix + "project"},
                                                            {"scripts", prefix + "script"}};
  for (const char* table : kChildTables) {
    ASSERT_EQ(upsert(client, owner, table, json::array({childRecord(table, prefix + table, prefix + "script")}))
                  .body["summary"]["updated"],
              1)
        << table;
    expected.emplace(table, prefix + table);
  }
  ASSERT_EQ(upsert(client, owner, "user_preferences", json::array({preferencesRecord(owner)})).body["summary"]["updated"], 1);
  // The starting time is taken after all pushes and just before the deletion, so what the next
  // pull reports comes from the deletion alone.
  std::string since = pull(client, owner).body["server_time"];

  ASSERT_EQ(removeRows(client, owner, "projects", json::array({prefix + "project"})).body["deleted"], 1);
  Reply after = pull(client, owner, since);
  // Ten entries are expected: the project, the script and one row from each of the eight child
  // tables. Comparing for equality also rejects an entry too many.
  EXPECT_EQ(pulledDeletions(after), expected);  // the preferences, which hang from nothing, stay
  // In time order: the project first, then what its removal took along.
  EXPECT_EQ(after.body["deletions"][0]["table"], "projects") << after.text;
}

TEST_F(SyncApi, ARecreatedRowClearsItsTombstoneAndADeleteAgainLogsIt) {
  // Preferences suit this test because they have no parent and their id is fixed by the account,
  // so deleting and pushing them again brings back the same id.
  ASSERT_EQ(upsert(client, owner, "user_preferences", json::array({preferencesRecord(owner, 1000)})).body["summary"]["updated"], 1);
  std::string since = pull(client, owner).body["server_time"];
  std::string id = "prefs-" + owner.id;

  ASSERT_EQ(removeRows(client, owner, "user_preferences", json::array({id})).body["deleted"], 1);
  ASSERT_EQ(upsert(client, owner, "user_preferences", json::array({preferencesRecord(owner, 2000)})).body["summary"]["updated"], 1);
  Reply recreated = pull(client, owner, since);
  // Deletion and new row both lie after the starting time, and only the row may be reported.
  // Deletions follow the rows in the reply, so a client working through it in order would
  // otherwise remove the row it had just received.
  EXPECT_TRUE(recreated.body["deletions"].empty()) << recreated.text;
  EXPECT_EQ(pulledIds(recreated, "user_preferences"), std::set<std::string>{id});
  EXPECT_TRUE(pull(client, owner).body["deletions"].empty());  // nor from the beginning

  ASSERT_EQ(removeRows(client, owner, "user_preferences", json::array({id})).body["deleted"], 1);
  // Starting from the time of the last pull shows that the second deletion is logged as a new
  // event and not hidden by the one that was cleared.
  Reply deletedAgain = pull(client, owner, recreated.body["server_time"]);
  EXPECT_EQ(pulledDeletions(deletedAgain), (std::set<std::pair<std::string, std::string>>{{"user_preferences", id}}));
  EXPECT_TRUE(pulledIds(deletedAgain, "user_preferences").empty());
}

TEST_F(SyncApi, DeletionsAreNeverToldToAnotherAccount) {
  pushProjectAndScript();
  ASSERT_EQ(upsert(client, owner, "notes", json::array({childRecord("notes", prefix + "note", prefix + "script")}))
                .body["summary"]["updated"],
            1);
  Account other = client.createAccount("other");
  ASSERT_FALSE(other.id.empty());

  // The other account cannot delete the owner's rows, so nothing is logged for anyone.
  EXPECT_EQ(removeRows(client, other, "notes", json::array({prefix + "note"})).body["deleted"], 0);
  EXPECT_TRUE(pull(client, owner).body["deletions"].empty());

  ASSERT_EQ(removeRows(client, owner, "projects", json::array({prefix + "project"})).body["deleted"], 1);
  EXPECT_TRUE(pull(client, other).body["deletions"].empty());

  // The other account takes the freed id: its row does not clear the owner's tombstone, and its own delete later is
  // logged for it alone.
  ASSERT_EQ(upsert(client, other, "projects", json::array({projectRecord(other, prefix + "project")})).body["summary"]["updated"], 1);
  EXPECT_EQ(pulledDeletions(pull(client, owner)).count({"projects", prefix + "project"}), 1u);
  ASSERT_EQ(removeRows(client, other, "projects", json::array({prefix + "project"})).body["deleted"], 1);
  EXPECT_EQ(pulledDeletions(pull(client, other)),
            (std::set<std::pair<std::string, std::string>>{{"projects", prefix + "project"}}));
  EXPECT_EQ(pulledDeletions(pull(client, owner)).size(), 3u);  // project, script, note: unchanged
}

TEST_F(SyncApi, DeletingAnAccountTakesItsRowsAndTombstonesAlong) {
  pushProjectAndScript();
  // Leaves both kinds of data behind before the account goes: a project that still exists and one
  // logged deletion.
  ASSERT_EQ(removeRows(client, owner, "scripts", json::array({prefix + "script"})).body["deleted"], 1);
  ASSERT_EQ(pulledDeletions(pull(client, owner)).size(), 1u);

  std::string dsn = environmentValue("VARLUNE_CLOUD_ADMIN_DSN");
  ASSERT_FALSE(dsn.empty()) << "VARLUNE_CLOUD_ADMIN_DSN is set by with-cloud.sh";
  // Works on the database directly with an administrator's connection, because backdating log
  // entries and removing a user are not among the calls of the sync functions.
  Connection admin(PQconnectdb(dsn.c_str()));
  ASSERT_TRUE(admin.healthy());
  // An old tombstone would be pruned by the cascade's deletes: the account's horizon must not outlive it either.
  ASSERT_TRUE(admin.exec("update public.deleted_records set deleted_at = now() - interval '100 days' "
                         "where owner_id = $1::uuid",
                         {SqlValue(owner.id)})
                  .success());
  // Only the user's row is deleted here; the rest has to follow from it. Deleting a project
  // normally writes to the deletion log, so the removal of the account must not leave fresh
  // entries of its own.
  SqlResult removed = admin.exec("delete from auth.users where id = $1::uuid", {SqlValue(owner.id)});
  ASSERT_TRUE(removed.success()) << removed.error().message;
  // Exactly one user was removed, so the zero counts below cannot come from an id that matched
  // nothing.
  EXPECT_EQ(removed.affected(), 1);
  for (const char* count : {"select count(*) from public.projects where user_id = $1::uuid",
                            "select count(*) from public.deleted_records where owner_id = $1::uuid",
                            "select count(*) from private.deletion_log_horizons where owner_id = $1::uuid"}) {
    SqlResult left = admin.exec(count, {SqlValue(owner.id)});
    ASSERT_TRUE(left.success()) << left.error().message;
    // The result is read as text, hence the comparison with "0" in quotes.
    EXPECT_EQ(left.scalar(), "0") << count;
  }
}

TEST_F(SyncApi, OldTombstonesArePrunedAndAPullFromBeforeTheirAgeIsToldDeletionsMayBeMissing) {
  pushProjectAndScript();
  ASSERT_EQ(upsert(client, owner, "scenes",
                   json::array({childRecord("scenes", prefix + "s1", prefix + "script"),
                                childRecord("scenes", prefix + "s2", prefix + "script")}))
                .body["summary"]["updated"],
            2);
  ASSERT_EQ(removeRows(client, owner, "scenes", json::array({prefix + "s1"})).body["deleted"], 1);
  const std::string longAgo = "2000-01-01T00:00:00Z";
  // An old starting time alone does not make the list incomplete. The flag depends on whether
  // entries have actually been pruned.
  EXPECT_EQ(pull(client, owner, longAgo).body["deletions_complete"], true) << "nothing pruned yet";

  // s1's tombstone ages past the retention; the account's next delete prunes it and moves the horizon.
  Connection admin(PQconnectdb(environmentValue("VARLUNE_CLOUD_ADMIN_DSN").c_str()));
  ASSERT_TRUE(admin.healthy());
  // Sets the date back in the database instead of waiting. This has to happen before s2 is
  // deleted, so that only the entry for s1 is old and the one for s2 stays.
  SqlResult aged = admin.exec("update public.deleted_records set deleted_at = now() - interval '100 days' "
                              "where owner_id = $1::uuid",
                              {SqlValue(owner.id)});
  ASSERT_TRUE(aged.success()) << aged.error().message;
  ASSERT_EQ(removeRows(client, owner, "scenes", json::array({prefix + "s2"})).body["deleted"], 1);

  SqlResult left = admin.exec("select count(*) from public.deleted_records where owner_id = $1::uuid and record_id = $2",
                              {SqlValue(owner.id), SqlValue(prefix + "s1")});
  ASSERT_TRUE(left.success()) << left.error().message;
  EXPECT_EQ(left.scalar(), "0") << "the old tombstone is pruned";

  // A device that last pulled before the horizon is told; one that pulled since is not, and hears of s2.
  Reply stale = pull(client, owner, longAgo);
  // The entry for s1 is gone, so the reply cannot list that deletion; the flag tells the device
  // that the list may have gaps.
  EXPECT_EQ(stale.body["deletions_complete"], false) << stale.text;
  // The time comes from the database's clock, the same one that dated the entries. At 80 days it
  // lies after the aged entry of 100 days but well before the deletion of s2.
  SqlResult recent = admin.exec("select (now() - interval '80 days')::text");
  ASSERT_TRUE(recent.success()) << recent.error().message;
  Reply current = pull(client, owner, recent.scalar());
  EXPECT_EQ(current.body["deletions_complete"], true) << current.text;
  EXPECT_EQ(pulledDeletions(current), (std::set<std::pair<std::string, std::string>>{{"scenes", prefix + "s2"}}));
}

TEST_F(SyncApi, HostileTableNamesAndMalformedBodiesAreRefusedWithoutEffect) {
  pushProjectAndScript();
  // The names cover tables outside the synchronised set, names with a schema, a different case, an
  // empty name, and quotes or statements meant to break out of a query. Each must be turned down
  // as a name, not passed on.
  const char* hostileTables[] = {"profiles", "auth.users", "projects; drop table public.projects", "PROJECTS",
                                 "public.projects", "", "pg_catalog.pg_class", "projects\"", "sync_queue"};
  for (const char* table : hostileTables) {
    Reply upserted = upsert(client, owner, table, json::array({projectRecord(owner, prefix + "evil")}));
    // The whole call fails with 400 here, unlike a bad record, which gets a result inside a 200
    // answer.
    EXPECT_EQ(upserted.status, 400) << table << ": " << upserted.text;
    // The id is that of a real project, so a name wrongly accepted as "projects" would show up as
    // a missing row in the last pull.
    Reply deleted = removeRows(client, owner, table, json::array({prefix + "project"}));
    EXPECT_EQ(deleted.status, 400) << table << ": " << deleted.text;
  }

  std::string token = owner.accessToken;
  struct Malformed {
    const char* what;
    std::string function;
    std::string body;
    int status;
  };
  // A function is looked up by its name together with its parameter names, so a missing or
  // additional parameter gives 404 just like an unknown function. A value of the wrong type for a
  // known parameter gives 400.
  Malformed malformed[] = {
      {"not JSON", "bulk_delete", "{p_table_name:", 400},
      {"an array", "bulk_delete", "[]", 400},
      {"missing p_ids", "bulk_delete", R"({"p_table_name":"projects"})", 404},
      {"an extra parameter", "bulk_delete", R"({"p_table_name":"projects","p_ids":[],"p_force":true})", 404},
      {"ids not a list", "bulk_delete", R"({"p_table_name":"projects","p_ids":"x"})", 400},
      {"ids not texts", "bulk_delete", R"({"p_table_name":"projects","p_ids":[1,2]})", 400},
      {"table not a text", "bulk_upsert_with_conflict_resolution", R"({"p_table_name":["projects"],"p_data":[]})", 400},
      {"data not a list", "bulk_upsert_with_conflict_resolution", R"({"p_table_name":"projects","p_data":{"id":"x"}})",
       400},
      {"user id not a uuid", "get_changes_since", R"({"p_user_id":"x' or '1'='1","p_since_timestamp":null})", 400},
      {"time not a time", "get_changes_since", R"({"p_user_id":"00000000-0000-0000-0000-000000000000","p_since_timestamp":5})",
       400},
      {"unknown function", "pg_sleep", R"({"seconds":10})", 404},
  };
  for (const Malformed& item : malformed) {
    // The body is sent as raw text because post() serialises a JSON value and could not produce
    // the broken input of the first case.
    Reply reply = client.send("POST", "/rest/v1/rpc/" + item.function, item.body, token);
    EXPECT_EQ(reply.status, item.status) << item.what << ": " << reply.text;
    // Refusals must still be JSON in the shape of a database error, so a client can read the
    // message whatever went wrong.
    EXPECT_TRUE(reply.body.contains("message")) << item.what;
  }

  // A status alone does not prove that nothing happened. The pull shows that the project and
  // script are still there and that the "evil" project was stored under none of the names.
  Reply pulled = pull(client, owner);
  EXPECT_EQ(pulledIds(pulled, "projects"), (std::set<std::string>{prefix + "project"}));
  EXPECT_EQ(pulledIds(pulled, "scripts"), (std::set<std::string>{prefix + "script"}));
}

}  // namespace
}  // namespace varlune::cloud::testing
