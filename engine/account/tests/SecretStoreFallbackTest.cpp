// The memory fallback when no Secret Service answers. Runs in a process that has not reached a session bus yet
// (the bus connection is process-wide once made).
#include "engine/account/SecretStore.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace varlune::account {
namespace {

const std::filesystem::path kFolderA = std::filesystem::temp_directory_path() / "varlune-secrets-a";

TEST(SecretStore, FallsBackToMemoryWhenNoSecretServiceAnswers) {
  for (const char* address : {"", "unix:path=/nonexistent/varlune-test-bus"}) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    EXPECT_FALSE(openSystemSecretStore(kFolderA)) << address;
    auto store = openSecretStore(kFolderA);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->persistent());
    ASSERT_TRUE(store->save("s", "v"));
    EXPECT_EQ(*store->load("s").value(), "v");
  }

  setenv("VARLUNE_SECRET_STORE", "memory", 1);
  EXPECT_FALSE(openSecretStore(kFolderA)->persistent());
  unsetenv("VARLUNE_SECRET_STORE");
}

}  // namespace
}  // namespace varlune::account
