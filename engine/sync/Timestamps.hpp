// The backend's times are ISO-8601 texts ("2026-12-14T16:40:00.123456+00:00"); the engine compares them and
// steps back from one when it asks for rows changed around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varlune::sync {

// Milliseconds since 1970 of an ISO-8601 time with an offset or "Z"; nothing when it is not one.
std::optional<std::int64_t> parseIsoTime(const std::string& text);
std::string formatIsoTime(std::int64_t ms);
// True when a is earlier than b (texts that do not parse compare as texts).
bool earlierThan(const std::string& a, const std::string& b);
// One second before the time, as text (the epoch text for one that does not parse).
std::string minusOneSecond(const std::string& text);

}  // namespace varlune::sync
