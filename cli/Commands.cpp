/*
 * Holds the one table of commands: main searches it by exact name and prints its usage column when
 * no name matches, so a row makes a command both callable and listed.
 */
#include "cli/Command.hpp"

#include <array>

namespace varlune::cli {

int runVersion(std::span<const std::string_view> arguments);
int runServe(std::span<const std::string_view> arguments);
int runConvert(std::span<const std::string_view> arguments);
int runReport(std::span<const std::string_view> arguments);
int runPages(std::span<const std::string_view> arguments);

std::span<const Command> commands() {
  // Static, because the returned span only points at the rows and callers read them after this
  // function has returned.
  static const std::array table{
      Command{"version", "version                         print the engine version", runVersion},
      Command{"serve", "serve [--port N] [--data-dir DIR]  serve the interface and the engine on 127.0.0.1", runServe},
      Command{"convert", "convert IN OUT [--title-page FILE.json]  convert a script between .json, .fountain, .fdx and .pdf", runConvert},
      Command{"pages", "pages IN                        print the printed page count of a script (no title page)", runPages},
      Command{"report", "report IN [--script-id ID]      print a script's scenes, characters, locations and statistics as JSON", runReport},
  };
  return table;
}

}  // namespace varlune::cli
