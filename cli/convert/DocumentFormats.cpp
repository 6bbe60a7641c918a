#include "cli/convert/DocumentFormats.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "engine/document/StoredDocument.hpp"

namespace varlune::cli {

namespace {

Result<ConvertedScript> readStoredDocument(std::string_view bytes) {
  auto document = document::readDocument(bytes);
  if (!document) return Result<ConvertedScript>::failure(document.error());
  return ConvertedScript{std::move(document).value()};
}

Result<std::string> writeStoredDocument(const ConvertedScript& script) {
  return document::writeDocument(script.document);
}

}  // namespace

std::span<const DocumentFormat> documentFormats() {
  static const std::array table{
      DocumentFormat{".json", "stored document", readStoredDocument, writeStoredDocument},
  };
  return table;
}

const DocumentFormat* formatForPath(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& format : documentFormats()) {
    if (format.extension == extension) return &format;
  }
  return nullptr;
}

}  // namespace varlune::cli
