// The titles the program gives versions: the writer sees them in the history panel, and thinning tells a version the
// writer named from one the program named by them when the version was stored without its isNamed mark.
#pragma once

#include <cstdint>
#include <string>

namespace varlune::app::versions {

inline constexpr const char* kAutosaveTitle = "Autosave";   // quiet period, stale version, first of the day, backup
inline constexpr const char* kLargeEditTitle = "Large edit";
inline constexpr const char* kCloseTitle = "Auto-save";     // made when another script is opened

inline std::string defaultVersionTitle(std::int64_t versionNumber) {
  return "Version " + std::to_string(versionNumber);
}

}  // namespace varlune::app::versions
