// varlune-cli report IN: the analysis of one script as a single JSON object on standard output: its scenes, outline
// entries, characters and locations, and the statistics figures. IN is read by its extension, with the same readers
// as convert (stored-document JSON, and the interchange formats). A failure is one line on standard error and exit
// status 1.
#include "cli/Command.hpp"
#include "cli/convert/AtomicFile.hpp"
#include "cli/convert/DocumentFormats.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/common/Identifier.hpp"

#include <filesystem>
#include <iostream>
#include <string>

namespace varlune::cli {
namespace {

int failure(std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::cerr << "varlune-cli report: " << message << "\n";
  return 1;
}

}  // namespace

int runReport(std::span<const std::string_view> arguments) {
  std::string inputPath;
  std::string scriptId;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--script-id" && i + 1 < arguments.size()) {
      scriptId = arguments[++i];
    } else if (inputPath.empty() && !arguments[i].starts_with("--")) {
      inputPath = arguments[i];
    } else {
      inputPath.clear();
      break;
    }
  }
  if (inputPath.empty()) {
    std::cerr << "usage: varlune-cli report IN [--script-id ID]\n";
    return 2;
  }
  const DocumentFormat* format = formatForPath(inputPath);
  if (format == nullptr || format->read == nullptr) return failure("cannot read " + inputPath + ": unsupported file type");
  const auto bytes = readWholeFile(inputPath);
  if (!bytes) return failure(bytes.error());
  const auto script = format->read(*bytes);
  if (!script) return failure("cannot read " + inputPath + ": " + script.error());

  // Entity identifiers are scoped by a script id; a file's own name gives one that is stable between runs.
  if (scriptId.empty()) {
    scriptId = varlune::generateId("script", std::filesystem::path(inputPath).filename().string(), "", false);
  }
  const analysis::EntityLists lists = analysis::calculateEntities(script->document, scriptId);
  const analysis::ScriptStatistics statistics =
      analysis::computeStatistics(&script->document, {lists.scenes, lists.characters, lists.locations});

  const analysis::Json entities = analysis::toJson(lists);
  analysis::Json report;
  report["file"] = inputPath;
  report["scriptId"] = scriptId;
  report["scenes"] = entities["scenes"];
  report["outlines"] = entities["outlines"];
  report["characters"] = entities["characters"];
  report["locations"] = entities["locations"];
  report["statistics"] = analysis::toJson(statistics);
  std::cout << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace varlune::cli
