// varlune-cli: the engine without a window. Looks the first argument up in the command table and hands it the rest.
#include "cli/Command.hpp"

#include <malloc.h>

#include <iostream>
#include <string_view>
#include <vector>

namespace {

// A run lives for tens of milliseconds, and a fresh page costs a fault to first touch (about as much as the work
// done on it in a virtual machine). By default the allocator serves blocks of 128 KiB and more (the script's text,
// the font programs, the PDF) with their own mappings, and hands freed memory at the top of the heap back to the
// system, so each such block and each regrowth faults its pages in anew. Keeping everything in the heap until
// the process ends reuses the pages instead: about a fifth fewer faults for a long script's PDF.
// 32 MiB is the largest threshold glibc accepts for its own mappings; larger blocks are rare enough to keep theirs.
constexpr int kKeepFreedMemory = 32 << 20;

void keepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, kKeepFreedMemory);
  mallopt(M_TRIM_THRESHOLD, kKeepFreedMemory);
}

int usage() {
  std::cerr << "usage: varlune-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const auto& command : varlune::cli::commands()) std::cerr << "  " << command.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemoryForReuse();
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  std::vector<std::string_view> arguments(argv + 2, argv + argc);
  for (const auto& command : varlune::cli::commands()) {
    if (command.name == name) return command.run(arguments);
  }
  std::cerr << "varlune-cli: unknown command '" << name << "'\n";
  return usage();
}
