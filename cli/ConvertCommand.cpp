// varlune-cli convert IN OUT [--title-page FILE.json] [--industry] [--a4] [--contd]: reads a script in the format of IN's extension and writes it
// in the format of OUT's, with the title page of FILE.json (an object with the seven title-page fields) when given.
// Without --title-page, the title page the input file carries (a Fountain title block) is the one written. Any
// failure is one line on standard error and exit status 1, and leaves OUT as it was. The reader's import report
// (what it skipped, changed or keeps in another form) is printed as warning lines on standard error.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "engine/interchange/TitlePage.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"

#include "cli/Command.hpp"
#include "cli/convert/AtomicFile.hpp"
#include "cli/convert/DocumentFormats.hpp"

namespace varlune::cli {

namespace {

// Causes come from parsers and the system; they must not break the one-line promise.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int failure(const std::string& message) {
  std::cerr << "varlune-cli convert: " << oneLine(message) << "\n";
  return 1;
}

std::string extensionList(bool readable) {
  std::string list;
  for (const auto& format : documentFormats()) {
    if (readable ? format.read == nullptr : format.write == nullptr) continue;
    if (!list.empty()) list += ", ";
    list += format.extension;
  }
  return list;
}

Result<interchange::TitlePage> readTitlePage(const std::string& path) {
  const auto bytes = readWholeFile(path);
  if (!bytes) return Result<interchange::TitlePage>::failure(bytes.error());
  const nlohmann::json json = nlohmann::json::parse(*bytes, nullptr, false);
  if (json.is_discarded()) return Result<interchange::TitlePage>::failure("cannot read " + path + ": not valid JSON");
  auto titlePage = interchange::titlePageFromJson(json);
  if (!titlePage) return Result<interchange::TitlePage>::failure("cannot read " + path + ": " + titlePage.error());
  return titlePage;
}

}  // namespace

int runConvert(std::span<const std::string_view> given) {
  std::vector<std::string_view> arguments(given.begin(), given.end());
  const interchange::PrintOptions printOptions = takePrintOptions(arguments);
  std::vector<std::string> paths;
  std::string titlePagePath;
  for (std::size_t i = 0; i < arguments.size(); i++) {
    if (arguments[i] == "--title-page" && i + 1 < arguments.size()) {
      titlePagePath = std::string(arguments[++i]);
    } else {
      paths.emplace_back(arguments[i]);
    }
  }
  if (paths.size() != 2) {
    std::cerr << "usage: varlune-cli convert IN OUT [--title-page FILE.json] [--industry] [--a4] [--contd]  (reads " << extensionList(true)
              << "; writes " << extensionList(false) << ")\n";
    return 2;
  }
  const std::string& inputPath = paths[0];
  const std::string& outputPath = paths[1];

  const DocumentFormat* input = formatForPath(inputPath);
  if (input == nullptr || input->read == nullptr) {
    return failure("cannot read " + inputPath + ": unsupported file type (reads " + extensionList(true) + ")");
  }
  const DocumentFormat* output = formatForPath(outputPath);
  if (output == nullptr || output->write == nullptr) {
    return failure("cannot write " + outputPath + ": unsupported file type (writes " + extensionList(false) + ")");
  }

  std::optional<interchange::TitlePage> titlePage;
  if (!titlePagePath.empty()) {
    auto read = readTitlePage(titlePagePath);
    if (!read) return failure(read.error());
    titlePage = std::move(read).value();
  }

  // A size cap is checked before a byte of the file is read.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(inputPath, error);
  if (!error && input->maxInputBytes != 0 && size > input->maxInputBytes) {
    const auto refused = interchange::fdx::checkFdxFile(inputPath, size);
    return failure("cannot read " + inputPath + ": " + (refused ? refused->message : "file too large"));
  }
  const auto bytes = readWholeFile(inputPath);
  if (!bytes) return failure(bytes.error());
  auto script = input->read(*bytes);
  if (!script) return failure("cannot read " + inputPath + ": " + script.error());
  for (const std::string& warning : script->warnings) {
    std::cerr << "varlune-cli convert: warning: " << inputPath << ": " << oneLine(warning) << "\n";
  }
  script->printOptions = printOptions;
  // The title page given on the command line wins over the one the file carries.
  if (titlePage) script->titlePage = titlePage;
  script->title = script->titlePage && !script->titlePage->title.empty()
                      ? script->titlePage->title
                      : std::filesystem::path(inputPath).stem().string();
  const auto written = output->write(*script);
  if (!written) return failure("cannot write " + outputPath + ": " + written.error());
  const Status saved = writeFileAtomically(outputPath, *written);
  if (!saved) return failure(saved.error());
  return 0;
}

}  // namespace varlune::cli
