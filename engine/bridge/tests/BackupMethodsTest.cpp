// The backup calls through a real engine, as the interface makes them: an export in each form, and its import by
// replace into a fresh engine, which then opens the same script.
#include "engine/bridge/Engine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include <unistd.h>

namespace varlune::bridge {
namespace {

// Exports a backup from one engine and imports it into another, then compares statistics,
// ownership and the opened script; a second test checks where the desktop export lands. Each
// engine has its own folder below the fixture's root, so the exported content is the only thing
// passed between them. This helper blocks until the engine answers and treats an answer without a
// result as a failure.
Json call(Engine& engine, const std::string& method, Json params = Json::object()) {
  std::promise<Json> answered;
  engine.call(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
              [&](Json answer) { answered.set_value(std::move(answer)); });
  Json answer = answered.get_future().get();
  EXPECT_TRUE(answer.contains("result")) << method << ": " << answer.dump();
  return answer["result"];
}

class BackupMethodsTest : public ::testing::Test {
 protected:
  // Clears what an earlier process with the same id may have left. The engines are locals of the
  // tests, so they are gone before the destructor deletes their folders.
  BackupMethodsTest() { std::filesystem::remove_all(root); }
  ~BackupMethodsTest() override { std::filesystem::remove_all(root); }

  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("varlune-backup-methods-" + std::to_string(::getpid()));
};

TEST_F(BackupMethodsTest, AnExportImportedByReplaceIntoAFreshEngineOpensTheSameScript) {
  Engine first(root / "first");
  const std::string userId = call(first, "identity.anonymousUserId")["userId"];
  const Json sample = call(first, "workspace.ensureSampleProject", {{"userId", userId}});
  // Due before the first export and no longer due after it, as the same call shows further down.
  EXPECT_EQ(call(first, "backup.status")["reminderDue"], true);
  // Kept whole, because the imported data must give exactly the same figures in the second engine.
  const Json statistics = call(first, "backup.statistics");
  EXPECT_EQ(statistics["totalScripts"], 1);

  const Json exported = call(first, "backup.export", {{"target", "content"}});
  ASSERT_EQ(exported["success"], true) << exported.dump();
  EXPECT_TRUE(exported["filename"].get<std::string>().starts_with("varlune-backup-"));
  EXPECT_EQ(exported["metadata"]["totalScenes"], statistics["totalScenes"]);
  EXPECT_EQ(call(first, "backup.status")["reminderDue"], false);

  // The first engine is still running; the separate folder keeps its data out of this one.
  Engine second(root / "second");
  const std::string otherUser = call(second, "identity.anonymousUserId")["userId"];
  // Text that is not a backup is refused in a normal answer, and the count of 0 after it shows
  // that nothing was written.
  const Json refused = call(second, "backup.import", {{"content", "not a backup"}, {"fileName", "a.varlune"},
                                                      {"mode", "replace"}, {"userId", otherUser}});
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(call(second, "backup.statistics")["totalScripts"], 0);

  // The import names a different user from the one who exported, which the project tree below
  // depends on.
  const Json imported = call(second, "backup.import", {{"content", exported["content"]}, {"fileName", exported["filename"]},
                                                       {"mode", "replace"}, {"userId", otherUser}});
  ASSERT_EQ(imported["success"], true) << imported.dump();
  EXPECT_EQ(imported["imported"]["scripts"], 1);
  EXPECT_EQ(call(second, "backup.statistics"), statistics);
  const Json tree = call(second, "projects.loadTree", {{"userId", otherUser}});
  ASSERT_EQ(tree["privateProjects"].size(), 1u) << "the project now belongs to the writer who imported it";
  // The script is opened by the id it had in the first engine, so the import must keep ids.
  const Json opened = call(second, "scripts.load", {{"id", sample["scriptId"]}});
  EXPECT_EQ(opened["documentStatus"], "ok");
  EXPECT_EQ(opened["scenes"].size(), 9u);
}

TEST_F(BackupMethodsTest, TheDesktopExportLandsInTheDownloadsFolder) {
  // The test does not create this folder, so the file can exist only if the export makes the
  // folder too.
  const auto downloads = root / "Downloads";
  ::setenv("XDG_DOWNLOAD_DIR", downloads.c_str(), 1);
  // Built while the variable is set, which also stays set through the export, so it holds
  // whichever of the two reads it.
  Engine engine(root / "data");
  const Json exported = call(engine, "backup.export", {{"target", "downloads"}});
  ::unsetenv("XDG_DOWNLOAD_DIR");
  ASSERT_EQ(exported["success"], true) << exported.dump();
  EXPECT_EQ(std::filesystem::path(exported["path"].get<std::string>()).parent_path(), downloads);
  EXPECT_TRUE(std::filesystem::is_regular_file(exported["path"].get<std::string>()));
  // An unknown target comes back as success false inside a result, not as an error answer.
  EXPECT_EQ(call(engine, "backup.export", {{"target", "elsewhere"}})["success"], false);
}

}  // namespace
}  // namespace varlune::bridge
