#include "cli/Command.hpp"

#include <array>

namespace varlune::cli {

int runVersion(std::span<const std::string_view> arguments);

std::span<const Command> commands() {
  static const std::array table{
      Command{"version", "version                         print the engine version", runVersion},
  };
  return table;
}

}  // namespace varlune::cli
