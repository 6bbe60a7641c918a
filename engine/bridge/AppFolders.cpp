#include "engine/bridge/AppFolders.hpp"

#include "engine/config/Configuration.hpp"

#include <cstdlib>
#include <string>

namespace varlune::bridge {
namespace {

// An XDG variable counts only when it holds an absolute path; relative values are to be ignored.
std::filesystem::path xdgBase(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  std::filesystem::path base = home != nullptr && home[0] != '\0' ? home : std::filesystem::temp_directory_path();
  return base / fallbackUnderHome;
}

}  // namespace

std::filesystem::path defaultDataFolder() {
  if (const char* value = std::getenv("VARLUNE_DATA_DIR"); value != nullptr && value[0] != '\0') {
    return std::filesystem::absolute(value);
  }
  return xdgBase("XDG_DATA_HOME", ".local/share") / std::string(config::APP_IDENTIFIER);
}

std::filesystem::path configFolder() {
  return xdgBase("XDG_CONFIG_HOME", ".config") / std::string(config::APP_IDENTIFIER);
}

}  // namespace varlune::bridge
