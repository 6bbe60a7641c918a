// A disk that refuses writes (full, failing sync): the write is reported as failed, nothing of it is stored or
// queued, the last completed write stays intact, and the database works again once the disk does.
#include "engine/store/tests/FaultVfs.hpp"
#include "engine/store/tests/StoreFixture.hpp"

namespace varlune::store {
namespace {

TEST(FailingDiskTest, AFailedWriteChangesNothingAndIsReported) {
  testing::TempFolder folder;
  ManualScheduler clock;
  testing::RecordingChanges changes;
  auto& fault = testing::FaultVfs::instance();
  const auto file = folder.path() / "varlunedb.sqlite";
  {
    auto opened = Database::open(file, clock.nowMs(), testing::FaultVfs::kName);
    ASSERT_TRUE(opened.success()) << opened.error();
    StoreServices services(*opened.value(), changes, clock);
    const Json project{{"id", "project-1"}, {"name", "Kept"}, {"isPrivate", true}, {"userId", "u"}};
    ASSERT_TRUE(services.projects.saveProject(project));
    ASSERT_TRUE(services.scripts.saveScript({{"id", "script-1"}, {"title", "T"}, {"projectId", "project-1"}}));
    changes.items.clear();

    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
      fault.failWrites(code);
      const int before = fault.failures();
      auto failed = services.projects.saveProject({{"id", "project-1"}, {"name", "Lost"}});
      EXPECT_FALSE(failed.success());
      EXPECT_FALSE(services.projects.saveProject({{"id", "project-2"}, {"name", "New"}, {"isPrivate", true},
                                                  {"userId", "u"}}).success());
      EXPECT_FALSE(services.scripts.updateScriptFavorite("script-1", true));
      EXPECT_GT(fault.failures(), before);
      fault.disarm();
      EXPECT_TRUE(changes.items.empty()) << "a failed write must not be queued";
      changes.uncommitted.clear();  // what the rolled-back transactions wrote is gone with them
      EXPECT_EQ(services.projects.getProject("project-1").value()["name"], "Kept");
      EXPECT_FALSE(services.projects.getProject("project-2").has_value());
      EXPECT_FALSE(services.scripts.loadScriptRecord("script-1").value().contains("isFavorite"));
    }
    // The disk works again: so does the database.
    ASSERT_TRUE(services.projects.saveProject({{"id", "project-1"}, {"name", "Renamed"}}));
  }
  auto reopened = Database::open(file, clock.nowMs());
  ASSERT_TRUE(reopened.success()) << reopened.error();
  EXPECT_EQ(reopened.value()->get(Collection::Projects, "project-1").value().value()["name"], "Renamed");
}

}  // namespace
}  // namespace varlune::store
