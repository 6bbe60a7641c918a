#include "cli/Command.hpp"

#include <array>

namespace varlune::cli {

int runVersion(std::span<const std::string_view> arguments);
int runConvert(std::span<const std::string_view> arguments);

std::span<const Command> commands() {
  static const std::array table{
      Command{"version", "version                         print the engine version", runVersion},
      Command{"convert", "convert IN OUT                  convert a script between file types (by extension)", runConvert},
  };
  return table;
}

}  // namespace varlune::cli
