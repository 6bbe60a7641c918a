// The sweep after a pull of everything, against a real database file: only the account's records that were on the
// server and are gone from it are removed.
#include "engine/store/tests/StoreFixture.hpp"
#include "engine/sync/PullReconcile.hpp"
#include "engine/sync/WireNames.hpp"

#include <gtest/gtest.h>

namespace varlune::sync {
namespace {

using store::Collection;

// One fixed time stands for the records' localModifiedAt, the opening of the database and the
// sweep itself, so the result doesn't depend on the machine's clock.
constexpr std::int64_t kNow = 1'700'000'000'000;

// The owner field is the link one step up: userId for a project, projectId for a script, scriptId
// for a character. Only the project names its account, so c-gone belongs to "acct" through s-gone
// and then p-here.
Json record(const std::string& id, const char* ownerField, const std::string& owner, const char* status) {
  return Json{{"id", id}, {ownerField, owner}, {"syncStatus", status}, {"localModifiedAt", kNow}};
}

TEST(PullReconcileTest, RemovesOnlyTheAccountsRecordsThatWereOnTheServerAndAreGone) {
  store::testing::TempFolder folder;
  auto opened = store::Database::open(folder.path() / "varlunedb.sqlite", kNow);
  ASSERT_TRUE(opened) << opened.error();
  store::Database& database = *opened.value();

  // The list is used twice, first to fill the database and then to check what the sweep left. A
  // new row with expectRemoved set also changes the deleted count expected below, and a script
  // among them the replacedScripts list.
  struct Case {
    Collection collection;
    Json record;
    bool expectRemoved;
    const char* why;
  };
  auto project = [](const std::string& id, const std::string& user, const char* status) {
    Json made = record(id, "userId", user, status);
    made["name"] = id;
    made["isPrivate"] = true;
    return made;
  };
  auto script = [](const std::string& id, const std::string& projectId, const char* status) {
    Json made = record(id, "projectId", projectId, status);
    made["title"] = id;
    return made;
  };
  auto character = [](const std::string& id, const std::string& scriptId, const char* status) {
    Json made = record(id, "scriptId", scriptId, status);
    made["name"] = id;
    return made;
  };
  // The project rows isolate one condition each: p-new differs from p-gone only in its status and
  // p-other only in its user, while p-here is the one the server still returns.
  const std::vector<Case> cases{
      {Collection::Projects, project("p-gone", "acct", "synced"), true, "the account's, synced, gone"},
      {Collection::Projects, project("p-here", "acct", "synced"), false, "still on the server"},
      {Collection::Projects, project("p-new", "acct", "pending"), false, "never pushed"},
      {Collection::Projects, project("p-other", "someone-else", "synced"), false, "another account's"},
      {Collection::Scripts, script("s-gone", "p-here", "conflict"), true, "settled once, gone"},
      {Collection::Scripts, script("s-queued", "p-here", "synced"), false, "has a queued change"},
      {Collection::Scripts, script("s-other", "p-other", "synced"), false, "in another account's project"},
      {Collection::Characters, character("c-gone", "s-gone", "synced"), true, "in a script removed by the same sweep"},
      {Collection::Characters, character("c-other", "s-other", "synced"), false, "in another account's script"},
  };
  const store::WriteOutcome written = database.write([&](store::Writer& writer) {
    for (const Case& c : cases) writer.put(c.collection, c.record);
  });
  ASSERT_TRUE(written.status) << written.status.error();

  // Every replicated table gets an array, even an empty one: empty means that the server holds no
  // such rows, while an absent table makes the whole answer unusable, as the last step checks.
  Json everything = Json::object();
  for (const Collection collection : kPushOrder) everything[std::string(store::nameOf(collection))] = Json::array();
  everything["projects"].push_back(Json{{"id", "p-here"}});
  PullScope scope;
  // s-queued is synced, in the account's project and absent from the answer, so this entry alone
  // keeps it from being removed.
  scope.queued.emplace(Collection::Scripts, "s-queued");

  auto swept = removeRecordsGoneFromServer(database, everything, scope, "acct", kNow);
  ASSERT_TRUE(swept) << swept.error();
  // The three are p-gone, s-gone and c-gone; of these only the script is reported in
  // replacedScripts.
  EXPECT_EQ(swept.value().deleted, 3u);
  EXPECT_EQ(swept.value().replacedScripts, std::vector<std::string>{"s-gone"});
  for (const Case& c : cases) {
    const std::string id = c.record["id"];
    auto left = database.get(c.collection, id);
    ASSERT_TRUE(left) << left.error();
    EXPECT_EQ(!left.value().has_value(), c.expectRemoved) << id << ": " << c.why;
  }

  // An answer without one of the tables is refused, and nothing is removed.
  everything.erase("characters");
  // p-gone is put back so that the refused sweep has something it would otherwise remove; finding
  // it afterwards shows that the refusal left the data untouched.
  ASSERT_TRUE(database
                  .write([&](store::Writer& writer) {
                    writer.put(Collection::Projects, project("p-gone", "acct", "synced"));
                  })
                  .status);
  EXPECT_FALSE(removeRecordsGoneFromServer(database, everything, scope, "acct", kNow));
  EXPECT_TRUE(database.get(Collection::Projects, "p-gone").value().has_value());
}

}  // namespace
}  // namespace varlune::sync
