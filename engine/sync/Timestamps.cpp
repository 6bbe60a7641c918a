/*
 * Converts between ISO-8601 text and UTC milliseconds, and builds comparison and stepping back on
 * that. Text is parsed to a number, worked on, then formatted again, always with three decimals
 * and "Z". Text that does not parse has a fallback in both helpers, so neither reports an error.
 */
#include "engine/sync/Timestamps.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>

namespace varlune::sync {

std::optional<std::int64_t> parseIsoTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // The separator (T or a space) is read but not stored, and neither it nor %n adds to the result,
  // hence 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                  &used) != 6) {
    return std::nullopt;
  }
  std::size_t at = static_cast<std::size_t>(used);
  std::int64_t millis = 0;
  if (at < text.size() && text[at] == '.') {
    int digits = 0;
    // Digits past the third are dropped but still stepped over, so that the offset is found after
    // them: ".123456" gives 123, and ".5" is padded to 500.
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      if (digits < 3) millis = millis * 10 + (text[at] - '0');
    }
    for (; digits < 3; ++digits) millis *= 10;
  }
  std::int64_t offsetMinutes = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int oh = 0, om = 0;
    if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &oh, &om) < 1) return std::nullopt;
    offsetMinutes = (text[at] == '-' ? -1 : 1) * (oh * 60 + om);
  } else if (at < text.size() && text[at] != 'Z') {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // The fields are read as UTC, then the offset is taken away: 16:40 at +02:00 becomes 14:40 UTC.
  // Text with no offset counts as UTC.
  const std::int64_t seconds = static_cast<std::int64_t>(timegm(&parts)) - offsetMinutes * 60;
  return seconds * 1000 + millis;
}

std::string formatIsoTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, ms % 1000);
}

bool earlierThan(const std::string& a, const std::string& b) {
  const auto first = parseIsoTime(a);
  const auto second = parseIsoTime(b);
  // Compared in whole milliseconds, so times that differ only in microseconds are equal and
  // neither is earlier.
  if (first && second) return *first < *second;
  return a < b;
}

std::string minusOneSecond(const std::string& text) {
  const auto ms = parseIsoTime(text);
  if (!ms) return "1970-01-01T00:00:00Z";
  return formatIsoTime(*ms - 1000);
}

}  // namespace varlune::sync
