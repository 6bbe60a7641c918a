/*
 * Joins prefix, message and an optional cause into one line of text and hands it to a single
 * spdlog logger that writes to standard error. The logger is built on first use, so no set-up call
 * is needed.
 */
#include "engine/common/Log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace varlune::log {
namespace {

spdlog::logger& logger() {
  static std::shared_ptr<spdlog::logger> instance = [] {
    auto created = spdlog::stderr_color_mt("varlune");
    created->set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
    const char* level = std::getenv("VARLUNE_LOG_LEVEL");
    // spdlog turns an unknown level name into "off", which silences all lines.
    created->set_level(level != nullptr ? spdlog::level::from_str(level) : spdlog::level::info);
    return created;
  }();
  return *instance;
}

// An empty prefix adds no leading space: "[Sync]" and "done" give "[Sync] done", while "" and
// "done" give "done".
std::string line(std::string_view prefix, std::string_view message) {
  std::string text;
  text.reserve(prefix.size() + message.size() + 1);
  text.append(prefix);
  if (!prefix.empty()) text.push_back(' ');
  text.append(message);
  return text;
}

}  // namespace

// spdlog logs a lone string as it stands, not as a format, so braces in a message are harmless.
void debug(std::string_view prefix, std::string_view message) { logger().debug(line(prefix, message)); }
void info(std::string_view prefix, std::string_view message) { logger().info(line(prefix, message)); }
void warn(std::string_view prefix, std::string_view message) { logger().warn(line(prefix, message)); }
void error(std::string_view prefix, std::string_view message) { logger().error(line(prefix, message)); }

void error(std::string_view prefix, std::string_view message, std::string_view cause) {
  std::string text = line(prefix, message);
  if (!cause.empty()) {
    text.push_back(' ');
    text.append(cause);
  }
  logger().error(text);
}

void setLevel(std::string_view level) { logger().set_level(spdlog::level::from_str(std::string(level))); }

}  // namespace varlune::log
