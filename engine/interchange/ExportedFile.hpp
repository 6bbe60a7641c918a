// A file an exporter made: the name it suggests, its media type and its bytes. The caller saves or downloads it.
#pragma once

#include <string>
#include <string_view>

namespace varlune::interchange {

struct ExportedFile {
  std::string fileName;
  std::string mediaType;
  std::string bytes;
};

// The script's title with the extension appended unless the title already ends with it (compared as written).
inline std::string exportFileName(std::string_view title, std::string_view extension) {
  std::string name(title);
  if (name.size() < extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    name += extension;
  }
  return name;
}

}  // namespace varlune::interchange
