// The backup file's shape: the eleven record lists of its `data` member, each tied to its collection, in the order
// the file lists them, and the file name made from the export time. Outlines and title pages are carried but not
// counted by an import; the replication collections are never part of a backup.
#pragma once

#include "engine/store/Collections.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varlune::store::backup {

struct BackupList {
  std::string_view member;         // the list's name in the file's `data`
  Collection collection;
  std::string_view metadataCount;  // its count in the file's `metadata`, empty when the file has none
  std::string_view importCount;    // its count in an import's answer, empty when an import does not count it
  bool required;                   // a file without this list is refused
};

inline constexpr std::size_t kListCount = 11;

// A member of the document besides the five the format names: the coder's dictionary window (see
// lz::StreamCompressor::limitDictionary), written before `data`. Readers that do not know it pass over it.
inline constexpr std::string_view kDictionaryWindowMember = "dictionaryWindow";

// In the order the file lists them.
const std::array<BackupList, kListCount>& backupLists();
std::optional<std::size_t> listIndexOf(std::string_view member);

// "varlune-backup-" + the time in ISO 8601 (UTC, milliseconds, "Z") with ":" and "." made "-", + ".varlune".
std::string backupFileName(std::int64_t exportedAtMs);
// ISO 8601 in UTC with milliseconds: 2025-03-04T05:06:07.089Z.
std::string isoTime(std::int64_t ms);

}  // namespace varlune::store::backup
