// Where the backend's address and key come from: the environment over the settings file; anything unusable reads
// as "not configured".
#include "engine/account/CloudSettings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace varlune::account {
namespace {

class CloudSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests of this fixture do not read each other's
    // settings file.
    folder_ = std::filesystem::temp_directory_path() /
              ("varlune-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // The environment outranks the file, so a variable inherited from the developer's shell would
    // otherwise decide these tests.
    unsetenv(kCloudUrlVariable);
    unsetenv(kCloudKeyVariable);
  }
  void TearDown() override {
    unsetenv(kCloudUrlVariable);
    unsetenv(kCloudKeyVariable);
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the settings are loaded.
  void writeFile(const std::string& text) { std::ofstream(folder_ / kSettingsFileName) << text; }

  std::filesystem::path folder_;
};

TEST_F(CloudSettingsTest, NothingSetMeansNotConfigured) {
  EXPECT_FALSE(loadCloudSettings(folder_).configured());
  writeFile("not json");
  EXPECT_FALSE(loadCloudSettings(folder_).configured());
  // An address alone is not enough: an empty key leaves the settings unconfigured.
  writeFile(R"({"supabaseUrl": "https://x.example", "supabaseKey": ""})");
  EXPECT_FALSE(loadCloudSettings(folder_).configured());
}

TEST_F(CloudSettingsTest, TheFileServesAndTheEnvironmentWins) {
  writeFile(R"({"supabaseUrl": "https://file.example/", "supabaseKey": "file-key"})");
  CloudSettings fromFile = loadCloudSettings(folder_);
  EXPECT_TRUE(fromFile.configured());
  // The trailing slash of the address in the file is dropped.
  EXPECT_EQ(fromFile.url, "https://file.example");
  EXPECT_EQ(fromFile.key, "file-key");

  // The override works per value: only the address is set here, so the key still comes from the
  // file.
  setenv(kCloudUrlVariable, "http://127.0.0.1:5555", 1);
  CloudSettings mixed = loadCloudSettings(folder_);
  EXPECT_EQ(mixed.url, "http://127.0.0.1:5555");
  EXPECT_EQ(mixed.key, "file-key");

  // An unusable address in the environment does not fall back to the good one in the file.
  setenv(kCloudUrlVariable, "file:///etc/passwd", 1);
  EXPECT_FALSE(loadCloudSettings(folder_).configured());
}

}  // namespace
}  // namespace varlune::account
