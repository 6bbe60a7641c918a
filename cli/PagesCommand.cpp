// varlune-cli pages IN [--industry] [--a4] [--contd]: prints the number of printed script pages of a script (the
// title page not counted), read in the format of IN's extension, under the standard rule or with --industry the
// trade's (54 lines on US Letter, split speeches with (MORE) and (CONT'D)); --a4 prints on A4, --contd adds (CONT'D)
// to a speaker who goes on after action. A failure is one line on standard error and exit status 1.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "cli/Command.hpp"
#include "cli/convert/AtomicFile.hpp"
#include "cli/convert/DocumentFormats.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"

namespace varlune::cli {

namespace {

int failure(const std::string& message) {
  std::string line = message;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::cerr << "varlune-cli pages: " << line << "\n";
  return 1;
}

}  // namespace

int runPages(std::span<const std::string_view> given) {
  std::vector<std::string_view> arguments(given.begin(), given.end());
  const interchange::PrintOptions options = takePrintOptions(arguments);
  if (arguments.size() != 1) {
    std::cerr << "usage: varlune-cli pages IN [--industry] [--a4] [--contd]  (a .fountain, .fdx or .json script)\n";
    return 2;
  }
  const std::string inputPath(arguments[0]);
  const DocumentFormat* input = formatForPath(inputPath);
  if (input == nullptr || input->read == nullptr) return failure("cannot read " + inputPath + ": unsupported file type");
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(inputPath, error);
  if (!error && input->maxInputBytes != 0 && size > input->maxInputBytes) {
    const auto refused = interchange::fdx::checkFdxFile(inputPath, size);
    return failure("cannot read " + inputPath + ": " + (refused ? refused->message : "file too large"));
  }
  const auto bytes = readWholeFile(inputPath);
  if (!bytes) return failure(bytes.error());
  const auto script = input->read(*bytes);
  if (!script) return failure("cannot read " + inputPath + ": " + script.error());
  const Result<int> pages = interchange::pdf::printedPageCount(script->document, options);
  if (!pages) return failure(inputPath + ": " + pages.error());
  std::cout << *pages << "\n";
  return 0;
}

}  // namespace varlune::cli
