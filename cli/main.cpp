// varlune-cli: the engine without a window. Looks the first argument up in the command table and hands it the rest.
#include "cli/Command.hpp"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

int usage() {
  std::cerr << "usage: varlune-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const auto& command : varlune::cli::commands()) std::cerr << "  " << command.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  std::vector<std::string_view> arguments(argv + 2, argv + argc);
  for (const auto& command : varlune::cli::commands()) {
    if (command.name == name) return command.run(arguments);
  }
  std::cerr << "varlune-cli: unknown command '" << name << "'\n";
  return usage();
}
