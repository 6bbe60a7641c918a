// Reads a backup file without ever holding its decoded text: the compressed text is decoded piece by piece into a
// streaming JSON parser, and each record of the eleven lists is handed to a visitor as soon as it is complete. So
// memory stays bounded by the file (which is capped before it is read), the decoder's dictionary and one record.
// The decoder's dictionary is bounded by the window a file of this program names (its `dictionaryWindow` member);
// for a file without one (written by an earlier build) it keeps every entry, as that file's codes may need.
//
// A member the shape names (a root member, a list of `data`) may appear once: a reader of the whole document would
// keep only the last of two, this one would read both, so a file holding one twice is refused.
//
// The file is outside input. The reader refuses, naming the cause: a file above its size cap; a text that cannot be
// decoded, decodes to nothing, or is cut short; a decoded text beyond its cap; one record (or one value outside the
// records) beyond its cap; JSON nested deeper than its cap; JSON that does not parse; and a document of the wrong
// shape or of a newer format version. Reading twice gives the same records, so a caller may check a file whole in
// one pass and only then apply it in a second.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Collections.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varlune::store::backup {

struct ReadLimits {
  std::size_t maxFileBytes;
  std::size_t maxDecodedUnits;
  std::size_t maxRecordBytes;
  std::size_t maxDepth;

  // The caps of the configuration table.
  static ReadLimits standard();
};

struct FileFacts {
  double version = 0;
  std::string exportedAt;
  std::string appVersion;
};

// The visitor receives the list's index (in backupLists()) and the record; a failure stops the reading and becomes
// its answer.
using RecordVisitor = std::function<Status(std::size_t list, Json&& record)>;

// The messages a writer sees for files that cannot be read at all.
inline constexpr std::string_view kCorruptedMessage = "Failed to decompress backup file. The file may be corrupted.";
inline constexpr std::string_view kInvalidMessage = "Invalid backup file. Please select a valid .varlune backup file.";
inline constexpr std::string_view kFormatMessage = "Invalid backup file format";

Result<FileFacts> readBackup(std::string_view fileText, const ReadLimits& limits, const RecordVisitor& visit);

}  // namespace varlune::store::backup
