// Where the cloud backend is: its address and publishable key. Deployment values, never compiled in: the
// environment (VARLUNE_SUPABASE_URL, VARLUNE_SUPABASE_KEY) wins over the settings file "settings.json" in the data
// folder ({"supabaseUrl": ..., "supabaseKey": ...}). The backend counts as configured when both are non-empty.
#pragma once

#include <filesystem>
#include <string>

namespace varlune::account {

struct CloudSettings {
  std::string url;  // without a trailing slash
  std::string key;

  bool configured() const { return !url.empty() && !key.empty(); }
};

inline constexpr const char* kCloudUrlVariable = "VARLUNE_SUPABASE_URL";
inline constexpr const char* kCloudKeyVariable = "VARLUNE_SUPABASE_KEY";
inline constexpr const char* kSettingsFileName = "settings.json";

// Reads both places; an unreadable or malformed file, or an address that is not http(s), counts as not set (and is
// logged), so the program runs as the anonymous writer rather than not at all.
CloudSettings loadCloudSettings(const std::filesystem::path& dataFolder);

}  // namespace varlune::account
