// Diagnostics are lines that start with the bracketed prefix of the component that writes them ("[Sync]",
// "[DB Service]", ...). Errors go out at error level with their cause appended after the message.
#pragma once

#include <string_view>

namespace varlune::log {

void debug(std::string_view prefix, std::string_view message);
void info(std::string_view prefix, std::string_view message);
void warn(std::string_view prefix, std::string_view message);
void error(std::string_view prefix, std::string_view message);
// "{prefix} {message} {cause}", at error level.
void error(std::string_view prefix, std::string_view message, std::string_view cause);

// Lines at this level and above are written (to standard error); "debug", "info", "warn" or "error".
// The environment variable VARLUNE_LOG_LEVEL sets it at start.
void setLevel(std::string_view level);

}  // namespace varlune::log
