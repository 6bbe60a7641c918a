// One sub-command of varlune-cli: its name, a one-line summary for the usage text, and its entry point, which
// receives the arguments after the name and returns the process exit status.
#pragma once

#include <span>
#include <string_view>

namespace varlune::cli {

struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(std::span<const std::string_view> arguments);
};

// Every command of the tool, in the order the usage text lists them (Commands.cpp).
std::span<const Command> commands();

}  // namespace varlune::cli
