/*
 * Collects the backend address and key in layers: the JSON file fills them first, then non-empty
 * environment variables replace them one by one. The address is normalized and checked only after
 * that, so both sources go through the same rules.
 */
#include "engine/account/CloudSettings.hpp"

#include "engine/common/Log.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Auth]";

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

bool webAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

CloudSettings loadCloudSettings(const std::filesystem::path& dataFolder) {
  CloudSettings settings;
  const std::filesystem::path file = dataFolder / kSettingsFileName;
  std::error_code missing;
  // The error_code overload doesn't throw; a path that can't be examined counts as absent.
  if (std::filesystem::exists(file, missing)) {
    std::ifstream in(file);
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_object()) {
      if (parsed.contains("supabaseUrl") && parsed["supabaseUrl"].is_string()) settings.url = parsed["supabaseUrl"];
      if (parsed.contains("supabaseKey") && parsed["supabaseKey"].is_string()) settings.key = parsed["supabaseKey"];
    } else {
      log::warn(kPrefix, "Settings file is not a JSON object, ignoring it: " + file.string());
    }
  }
  // A variable set to an empty string doesn't erase the file's value.
  if (std::string url = fromEnvironment(kCloudUrlVariable); !url.empty()) settings.url = url;
  if (std::string key = fromEnvironment(kCloudKeyVariable); !key.empty()) settings.key = key;
  settings.url = withoutTrailingSlash(settings.url);
  if (!settings.url.empty() && !webAddress(settings.url)) {
    log::warn(kPrefix, "The backend address must start with http:// or https://, ignoring it");
    // An empty address makes configured() false, even with a key present.
    settings.url.clear();
  }
  return settings;
}

}  // namespace varlune::account
