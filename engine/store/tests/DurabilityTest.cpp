// A write that has returned survives the process being killed: a child saves in a loop and reports each save that
// returned; it is killed with SIGKILL mid-stream, and the reopened database holds every reported record and passes
// SQLite's integrity check.
#include "engine/store/tests/StoreFixture.hpp"

#include <csignal>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace varlune::store {
namespace {

[[noreturn]] void saveUntilKilled(const std::filesystem::path& file, int reportFd) {
  ManualScheduler clock;
  testing::RecordingChanges changes;
  auto opened = Database::open(file, clock.nowMs());
  if (!opened) _exit(3);
  RecordStore records(*opened.value(), changes, clock);
  const std::string content(2000, 'x');
  for (int i = 0;; ++i) {
    const Json fields{{"id", "script-" + std::to_string(i)}, {"title", "T"}, {"projectId", "p"}, {"content", content}};
    if (!records.saveRecord(Collection::Scripts, fields)) _exit(4);
    changes.items.clear();
    const std::int32_t done = i;
    if (write(reportFd, &done, sizeof done) != sizeof done) _exit(5);
  }
}

TEST(DurabilityTest, EveryReturnedSaveSurvivesAKill) {
  testing::TempFolder folder;
  const auto file = folder.path() / "varlunedb.sqlite";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    saveUntilKilled(file, pipeFds[1]);
  }
  close(pipeFds[1]);
  std::set<int> returned;
  std::int32_t done = 0;
  while (returned.size() < 300 && read(pipeFds[0], &done, sizeof done) == sizeof done) returned.insert(done);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
  while (read(pipeFds[0], &done, sizeof done) == sizeof done) returned.insert(done);  // reports sent before the kill
  close(pipeFds[0]);
  ASSERT_GE(returned.size(), 300u);

  ManualScheduler clock;
  auto reopened = Database::open(file, clock.nowMs());
  ASSERT_TRUE(reopened.success()) << reopened.error();
  for (const int i : returned) {
    ASSERT_TRUE(reopened.value()->get(Collection::Scripts, "script-" + std::to_string(i)).value().has_value()) << i;
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(raw);
}

}  // namespace
}  // namespace varlune::store
