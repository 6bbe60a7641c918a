// Which versions thinning removes once a script has more than MAX_VERSIONS_PER_SCRIPT.
//
// Invariants:
//  1. The newest MAX_VERSIONS_PER_SCRIPT versions are kept.
//  2. A version the writer named (marked isNamed; one stored before the mark existed: a title the program did not make
//     up) is never removed. A writer's name that happens to read like one of the program's ("Autosave",
//     "Version 3") is named all the same.
//  3. Of the rest, newest first: within DAILY_RETENTION_DAYS the first version met of each calendar day is kept,
//     within WEEKLY_RETENTION_DAYS the first of each week (Sunday to Saturday); older ones go.
//  4. Days and weeks are UTC days and weeks, for the day key and the week key alike: the same versions are kept on
//     every machine and in every season, whatever the local time zone and its daylight-saving changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varlune::app::versions {

struct VersionAge {
  std::string id;
  std::int64_t createdAt = 0;
  bool named = false;
};

// The ids to remove, from versions given newest first.
std::vector<std::string> versionsToThin(const std::vector<VersionAge>& newestFirst, std::int64_t nowMs);

// The UTC calendar date of a time, "YYYY-MM-DD".
std::string utcDate(std::int64_t ms);
// The UTC date of the Sunday that starts the UTC week holding the time.
std::string utcWeekStart(std::int64_t ms);

// True when the title is one the program gives (the automatic titles, or "Version {n}" for its own number).
bool isGeneratedTitle(const std::string& title, std::int64_t versionNumber);
// Whether a version is named: its isNamed mark when it has one, else judged by its title.
bool isNamedVersion(std::optional<bool> mark, const std::string& title, std::int64_t versionNumber);

}  // namespace varlune::app::versions
