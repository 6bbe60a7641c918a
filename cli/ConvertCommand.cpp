// varlune-cli convert IN OUT: reads a script in the format of IN's extension and writes it in the format of OUT's.
// Any failure is one line on standard error and exit status 1, and leaves OUT as it was.
#include <iostream>
#include <string>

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

}  // namespace

int runConvert(std::span<const std::string_view> arguments) {
  if (arguments.size() != 2) {
    std::cerr << "usage: varlune-cli convert IN OUT  (reads " << extensionList(true) << "; writes "
              << extensionList(false) << ")\n";
    return 2;
  }
  const std::string inputPath(arguments[0]);
  const std::string outputPath(arguments[1]);

  const DocumentFormat* input = formatForPath(inputPath);
  if (input == nullptr || input->read == nullptr) {
    return failure("cannot read " + inputPath + ": unsupported file type (reads " + extensionList(true) + ")");
  }
  const DocumentFormat* output = formatForPath(outputPath);
  if (output == nullptr || output->write == nullptr) {
    return failure("cannot write " + outputPath + ": unsupported file type (writes " + extensionList(false) + ")");
  }

  const auto bytes = readWholeFile(inputPath);
  if (!bytes) return failure(bytes.error());
  const auto script = input->read(*bytes);
  if (!script) return failure("cannot read " + inputPath + ": " + script.error());
  const auto written = output->write(*script);
  if (!written) return failure("cannot write " + outputPath + ": " + written.error());
  const Status saved = writeFileAtomically(outputPath, *written);
  if (!saved) return failure(saved.error());
  return 0;
}

}  // namespace varlune::cli
