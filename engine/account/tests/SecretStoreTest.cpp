// The session's secret store against the real Secret Service (gnome-keyring-daemon on a private bus, see
// with-keyring.sh).
#include "engine/account/SecretStore.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varlune::account {
namespace {

const std::filesystem::path kFolderA = std::filesystem::temp_directory_path() / "varlune-secrets-a";
const std::filesystem::path kFolderB = std::filesystem::temp_directory_path() / "varlune-secrets-b";

TEST(SystemSecretStore, KeepsASecretAcrossInstancesPerDataFolderUntilRemoved) {
  auto first = openSystemSecretStore(kFolderA);
  ASSERT_TRUE(first) << "no Secret Service: run through with-keyring.sh";
  EXPECT_TRUE(first->persistent());
  ASSERT_TRUE(first->save("varlune_auth_session", R"({"access_token":"a1"})"));
  ASSERT_TRUE(first->save("varlune_auth_session", R"({"access_token":"a2"})"));  // replaces, never duplicates

  auto later = openSystemSecretStore(kFolderA);  // as after a restart
  auto read = later->load("varlune_auth_session");
  ASSERT_TRUE(read);
  ASSERT_TRUE(read.value());
  EXPECT_EQ(*read.value(), R"({"access_token":"a2"})");

  auto other = openSystemSecretStore(kFolderB);  // another profile sees nothing of it
  auto none = other->load("varlune_auth_session");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.value());

  ASSERT_TRUE(later->remove("varlune_auth_session"));
  auto removed = first->load("varlune_auth_session");
  ASSERT_TRUE(removed);
  EXPECT_FALSE(removed.value());
  EXPECT_TRUE(first->remove("varlune_auth_session"));  // removing what is not there is fine
}

}  // namespace
}  // namespace varlune::account
