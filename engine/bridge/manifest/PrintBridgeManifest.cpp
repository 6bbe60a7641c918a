// Prints the bridge manifest: every method the engine registers, with its parameters and result type, and every
// event with its data type, as JSON (all taken from the bridge contract). The
// interface's typed contract (interface/src/engine/api/) is checked against the checked-in copy of this output, and
// a test checks that the copy is what this program prints today, so the two sides cannot drift apart.
//
// Usage: varlune_bridge_manifest [output file]   (standard output without one)
#include "engine/bridge/Engine.hpp"
#include "engine/common/Log.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <system_error>

namespace {

// The method table is built by a real engine; its data folder stays empty because nothing is called.
std::filesystem::path scratchFolder() {
  std::random_device random;
  return std::filesystem::temp_directory_path() / ("varlune-manifest-" + std::to_string(random()));
}

}  // namespace

int main(int argc, char** argv) {
  varlune::log::setLevel("error");
  const std::filesystem::path folder = scratchFolder();
  varlune::bridge::Json manifest;
  {
    varlune::bridge::Engine engine(folder);
    manifest = engine.describeMethods();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  const std::string text = manifest.dump(2) + "\n";
  if (argc < 2) {
    std::cout << text;
    return EXIT_SUCCESS;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::cerr << "Could not write " << argv[1] << "\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
