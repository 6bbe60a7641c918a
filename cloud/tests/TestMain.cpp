// The cloud API tests, or, with "--fake-provider <port file>", the fake language-model provider they talk to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "cloud/standin/Crypto.hpp"

namespace varlune::cloud::testing {
int runFakeProvider(const std::string& portFile);
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--fake-provider") {
    return varlune::cloud::testing::runFakeProvider(argv[2]);
  }
  if (std::getenv("VARLUNE_CLOUD_URL") == nullptr) {
    std::fprintf(stderr, "Run through cloud/tests/with-cloud.sh, which starts PostgreSQL and the stand-in.\n");
    return 1;
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  varlune::cloud::crypto::initialise();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
