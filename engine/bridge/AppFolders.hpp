// Where the program keeps its files on this machine. The data folder holds the local database (and the web view's
// storage); the configuration folder holds the window-geometry file. A test or a second profile points the data
// folder elsewhere with VARLUNE_DATA_DIR (the command line's --data-dir wins over both).
#pragma once

#include <filesystem>

namespace varlune::bridge {

// $VARLUNE_DATA_DIR, else $XDG_DATA_HOME/<identifier>, else ~/.local/share/<identifier>.
std::filesystem::path defaultDataFolder();
// $XDG_CONFIG_HOME/<identifier>, else ~/.config/<identifier>.
std::filesystem::path configFolder();

}  // namespace varlune::bridge
