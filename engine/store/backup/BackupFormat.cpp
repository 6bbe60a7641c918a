/*
 * Holds the table that ties each list of a backup file to its collection and counters, and formats
 * export times. The import addresses a list by its position in this table, and listIndexOf turns a
 * member name into that position. The file name is built from the same ISO text that isoTime
 * produces.
 */
#include "engine/store/backup/BackupFormat.hpp"

#include "engine/config/Configuration.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace varlune::store::backup {

// The array's size is fixed by kListCount, so a new row needs that constant raised too. Raising it
// without adding a row would leave an entry with an empty member name at the end.
const std::array<BackupList, kListCount>& backupLists() {
  static const std::array<BackupList, kListCount> lists{{
      {"projects", Collection::Projects, "totalProjects", "projects", true},
      {"scripts", Collection::Scripts, "totalScripts", "scripts", true},
      {"scriptVersions", Collection::ScriptVersions, "totalVersions", "versions", false},
      {"scriptMetadata", Collection::ScriptMetadata, "totalScriptMetadata", "", false},
      {"scenes", Collection::Scenes, "totalScenes", "scenes", true},
      {"outlines", Collection::Outlines, "", "", false},
      {"characters", Collection::Characters, "totalCharacters", "characters", true},
      {"locations", Collection::Locations, "totalLocations", "locations", true},
      {"props", Collection::Props, "totalProps", "props", true},
      {"notes", Collection::Notes, "totalNotes", "notes", false},
      {"userPreferences", Collection::UserPreferences, "", "userPreferences", false},
  }};
  return lists;
}

// The match is exact, including case; an unknown name gives nothing.
std::optional<std::size_t> listIndexOf(std::string_view member) {
  const auto& lists = backupLists();
  const auto found = std::find_if(lists.begin(), lists.end(), [&](const BackupList& l) { return l.member == member; });
  if (found == lists.end()) return std::nullopt;
  return static_cast<std::size_t>(found - lists.begin());
}

std::string isoTime(std::int64_t ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{ms}};
  // floor rounds towards the past, so times before 1970 work too: -1 ms falls on 1969-12-31 and
  // leaves 23:59:59.999 for the clock.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count(), clock.subseconds().count());
}

std::string backupFileName(std::int64_t exportedAtMs) {
  std::string time = isoTime(exportedAtMs);
  // Colons are not allowed in file names on every system. With the dots replaced as well, the time
  // cannot be taken for an extension.
  std::replace(time.begin(), time.end(), ':', '-');
  std::replace(time.begin(), time.end(), '.', '-');
  return "varlune-backup-" + time + std::string(config::FILE_EXTENSION);
}

}  // namespace varlune::store::backup
