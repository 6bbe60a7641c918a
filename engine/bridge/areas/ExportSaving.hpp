// Where an exported script goes when the engine writes it itself (the desktop window: its web view cannot be trusted
// with downloads, it refuses to overwrite and saves silently elsewhere). Either into the writer's Downloads folder
// under a name no other file has (name-1.pdf, ...), or at the path the writer chose in the save dialog, which the
// dialog has already confirmed replacing. Either way the file is whole or absent, and synced before it is reported.
#pragma once

#include "engine/common/Result.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace varlune::bridge {

// "downloads": Downloads with a unique name; "path": the chosen absolute path (replaced if it exists).
Result<std::filesystem::path> saveExport(std::string_view target, const std::string& chosenPath,
                                         const std::string& fileName, std::string_view bytes);

}  // namespace varlune::bridge
