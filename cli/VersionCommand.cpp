/*
 * Prints the tool's name and VARLUNE_VERSION on standard output, ignoring any arguments.
 */
#include "cli/Command.hpp"

#include <iostream>

namespace varlune::cli {

int runVersion(std::span<const std::string_view>) {
  std::cout << "varlune-cli " << VARLUNE_VERSION << "\n";
  return 0;
}

}  // namespace varlune::cli
