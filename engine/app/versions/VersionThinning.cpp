/*
 * Picks the versions to thin in one pass over a list given newest first, and makes the UTC date
 * strings that serve as its day and week keys. It only answers ids; removing them is left to the
 * caller. The title rules here also decide when a record needs its isNamed mark.
 */
#include "engine/app/versions/VersionThinning.hpp"

#include "engine/app/versions/VersionTitles.hpp"
#include "engine/config/Configuration.hpp"

#include <fmt/format.h>

#include <chrono>
#include <set>

namespace varlune::app::versions {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// A setting that is not found counts as 0 days, which leaves that window practically empty.
std::int64_t retentionDays(std::string_view name) {
  return static_cast<std::int64_t>(config::lookup(config::PRUNING, name).value_or(0));
}

// Whole UTC days since the epoch (rounded down, also before 1970).
std::int64_t utcDay(std::int64_t ms) { return ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs); }

std::string dateOfDay(std::int64_t day) {
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

}  // namespace

std::string utcDate(std::int64_t ms) { return dateOfDay(utcDay(ms)); }

std::string utcWeekStart(std::int64_t ms) {
  // For time 0 the day is 0 and the weekday 4, giving 1969-12-28, a Sunday. Adding 7 before the
  // last remainder keeps the weekday within 0 to 6 for days before 1970.
  const std::int64_t day = utcDay(ms);
  // 1970-01-01 was a Thursday (Sunday 0, ..., Thursday 4).
  const std::int64_t weekday = ((day + 4) % 7 + 7) % 7;
  return dateOfDay(day - weekday);
}

bool isGeneratedTitle(const std::string& title, std::int64_t versionNumber) {
  return title == defaultVersionTitle(versionNumber) || title == kAutosaveTitle || title == kLargeEditTitle ||
         title == kCloseTitle;
}

bool isNamedVersion(std::optional<bool> mark, const std::string& title, std::int64_t versionNumber) {
  return mark ? *mark : !isGeneratedTitle(title, versionNumber);
}

std::vector<std::string> versionsToThin(const std::vector<VersionAge>& newestFirst, std::int64_t nowMs) {
  const auto keepInFull = static_cast<std::size_t>(config::MAX_VERSIONS_PER_SCRIPT);
  std::vector<std::string> removed;
  if (newestFirst.size() <= keepInFull) return removed;
  const std::int64_t dailyMs = retentionDays("DAILY_RETENTION_DAYS") * kDayMs;
  const std::int64_t weeklyMs = retentionDays("WEEKLY_RETENTION_DAYS") * kDayMs;
  std::set<std::string> daysKept;
  std::set<std::string> weeksKept;
  // Versions kept in full do not claim their day or week, so an older one of the same day can
  // still be kept.
  for (std::size_t i = keepInFull; i < newestFirst.size(); ++i) {
    const VersionAge& version = newestFirst[i];
    const std::int64_t age = nowMs - version.createdAt;
    bool keep = false;
    if (age <= dailyMs) {
      keep = daysKept.insert(utcDate(version.createdAt)).second;
    } else if (age <= weeklyMs) {
      keep = weeksKept.insert(utcWeekStart(version.createdAt)).second;
    }
    // A named version claims its day or week above like the others, so an unnamed one further down
    // the same day goes.
    if (!keep && !version.named) removed.push_back(version.id);
  }
  return removed;
}

}  // namespace varlune::app::versions
