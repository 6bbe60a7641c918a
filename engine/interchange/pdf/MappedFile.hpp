// A file's bytes mapped read-only into memory, for the font programs the PDF embeds: the subset reads a few
// tables and the outlines of the printed glyphs out of each file, so mapping it (the system brings in only the
// pages read, from its cache) costs a fraction of copying the whole file into fresh memory.
#pragma once

#include "engine/common/Result.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace varlune::interchange::pdf {

class MappedFile {
 public:
  // Fails with the system's reason ("No such file or directory", ...).
  static Result<std::shared_ptr<const MappedFile>> open(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

}  // namespace varlune::interchange::pdf
