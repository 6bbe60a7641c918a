// A file an exporter made: the name it suggests, its media type and its bytes. The caller saves or downloads it.
#pragma once

#include "engine/config/Configuration.hpp"

#include <string>
#include <string_view>

namespace varlune::interchange {

struct ExportedFile {
  std::string fileName;
  std::string mediaType;
  std::string bytes;
};

// The script's title with the extension appended unless the title already ends with it (compared as written).
// A title is not always a usable file name: a folder separator or a control character in it is replaced by "_",
// and a title that is empty (or only blanks) names the file EXPORT_UNTITLED_FILE_NAME, never a bare ".pdf".
inline std::string exportFileName(std::string_view title, std::string_view extension) {
  std::string name;
  name.reserve(title.size() + extension.size());
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) ? '_' : c;
  }
  if (name.find_first_not_of(" \t") == std::string::npos) name = config::EXPORT_UNTITLED_FILE_NAME;
  if (name == extension) name = std::string(config::EXPORT_UNTITLED_FILE_NAME) + name;
  if (name.size() < extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    name += extension;
  }
  return name;
}

}  // namespace varlune::interchange
