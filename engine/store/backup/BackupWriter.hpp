// Writes a backup file: every record of the eleven lists, read in one read transaction so that the file is one
// consistent state of the store, as the file's JSON document compressed with the stored-content coder. The JSON is
// produced record by record from the stored text (records are carried exactly as stored) and compressed as it is
// produced, and the compressed bytes go to the sink piece by piece. The coder's dictionary is limited to a window
// (BACKUP_DICTIONARY_WINDOW codes, named in the document so that a reader may limit its own), and a content that is
// stored compressed is written unit by unit rather than compressed a second time (that finds next to nothing and
// took most of the time). So memory stays bounded by one record and the window, never by the store.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varlune::store::backup {

// Where the compressed bytes go (a file being written, or memory for a download).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status write(std::string_view bytes) = 0;
};

struct ExportSummary {
  Json metadata;                    // the counts the file's `metadata` carries
  std::size_t plainBytes = 0;       // the JSON document
  std::size_t compressedBytes = 0;  // the file
};

Result<ExportSummary> writeBackup(Database& database, ByteSink& sink, std::int64_t exportedAtMs);

}  // namespace varlune::store::backup
