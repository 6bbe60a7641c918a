/*
 * Loads saved window states from JSON, applies one to a window and tracks the live geometry to
 * save next. Reading is all or nothing: one bad entry discards every state in the file. Applying
 * tests the saved rectangle against the connected monitors before it moves the window. The tracker
 * takes geometry only from a normal, visible window, while the flags come from the final
 * measurement.
 */
#include "host/window/WindowState.hpp"

#include "engine/common/Log.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <system_error>

namespace varlune::host {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFields[] = {"width",  "height",  "x",         "y",       "prev_x",
                                   "prev_y", "maximized", "visible", "decorated", "fullscreen"};

// The parser stores non-negative integers as unsigned, so each kind is range-checked in its own
// 64-bit type before the narrowing cast. For a uint32_t field, -1 takes the signed path and fails
// against 0; for an int32_t field, 3000000000 takes the unsigned path and fails against
// 2147483647.
template <typename Integer>
bool readInteger(const Json& value, Integer& out) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) return false;
    out = static_cast<Integer>(number);
    return true;
  }
  const auto number = value.get<std::int64_t>();
  if (number < static_cast<std::int64_t>(std::numeric_limits<Integer>::min()) ||
      number > static_cast<std::int64_t>(std::numeric_limits<Integer>::max())) {
    return false;
  }
  out = static_cast<Integer>(number);
  return true;
}

bool readBoolean(const Json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

// Ten members with all ten names present leaves no room for an unknown field. The names are
// checked first because operator[] on a const value needs an existing key. On failure the state
// may be partly filled.
bool parseState(const Json& value, WindowState& state) {
  if (!value.is_object() || value.size() != std::size(kFields)) return false;
  for (const char* field : kFields) {
    if (!value.contains(field)) return false;
  }
  return readInteger(value["width"], state.width) && readInteger(value["height"], state.height) &&
         readInteger(value["x"], state.x) && readInteger(value["y"], state.y) &&
         readInteger(value["prev_x"], state.prev_x) && readInteger(value["prev_y"], state.prev_y) &&
         readBoolean(value["maximized"], state.maximized) && readBoolean(value["visible"], state.visible) &&
         readBoolean(value["decorated"], state.decorated) && readBoolean(value["fullscreen"], state.fullscreen);
}

// Rectangles that only share an edge count as apart: one starting at x 1920 misses a monitor
// spanning 0 to 1920. The 64-bit sums cannot overflow for 32-bit positions and sizes.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool isNormal(const LiveWindow& live) { return !live.maximized && !live.minimized && !live.fullscreen; }

}  // namespace

WindowStates readWindowStates(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return {};
  Json json = Json::parse(in, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error yields a discarded value, which is not an object either. A
  // file that cannot be opened has already returned without a warning.
  if (!json.is_object()) {
    log::warn("[Window]", "Ignoring the malformed window state file " + file.string());
    return {};
  }
  WindowStates states;
  for (const auto& [label, value] : json.items()) {
    WindowState state;
    if (!parseState(value, state)) {
      log::warn("[Window]", "Ignoring the malformed window state file " + file.string());
      return {};
    }
    states.emplace(label, state);
  }
  return states;
}

Status writeWindowStates(const std::filesystem::path& file, const WindowStates& states) {
  Json json = Json::object();
  for (const auto& [label, state] : states) {
    json[label] = Json{{"width", state.width},         {"height", state.height},
                       {"x", state.x},                 {"y", state.y},
                       {"prev_x", state.prev_x},       {"prev_y", state.prev_y},
                       {"maximized", state.maximized}, {"visible", state.visible},
                       {"decorated", state.decorated}, {"fullscreen", state.fullscreen}};
  }
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return Status::failure("could not create " + file.parent_path().string() + ": " + error.message());
  // Written beside and renamed over, so a crash mid-write never leaves half a file.
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << json.dump(2) << "\n";
    // A failed open or write also shows up here, before the old file is replaced.
    if (!out.flush()) return Status::failure("could not write " + temporary.string());
  }
  std::filesystem::rename(temporary, file, error);
  if (error) return Status::failure("could not replace " + file.string() + ": " + error.message());
  return ok();
}

void applyWindowState(const WindowState& state, WindowControls& window) {
  window.setDecorated(state.decorated);
  const std::int32_t x = state.maximized ? state.prev_x : state.x;
  const std::int32_t y = state.maximized ? state.prev_y : state.y;
  const Rect saved{x, y, state.width, state.height};
  bool onMonitor = false;
  for (const Rect& monitor : window.monitors()) onMonitor = onMonitor || overlaps(saved, monitor);
  if (onMonitor) window.move(x, y);
  // A zero in either dimension keeps the window's current size.
  if (state.width != 0 && state.height != 0) window.resize(state.width, state.height);
  if (state.maximized) window.maximize();
  window.setFullscreen(state.fullscreen);
  if (state.visible) window.show();
}

void WindowStateTracker::observe(const LiveWindow& live) {
  if (!isNormal(live) || !live.visible) return;
  // A normal window's position is also the place it returns to from maximized.
  state_.x = state_.prev_x = live.x;
  state_.y = state_.prev_y = live.y;
  // A zero size keeps the last known one, although the position above is still taken.
  if (live.width != 0 && live.height != 0) {
    state_.width = live.width;
    state_.height = live.height;
  }
}

WindowState WindowStateTracker::finish(const LiveWindow& live) {
  // Picks up a normal window's final geometry even if observe() was not called before.
  observe(live);
  state_.maximized = live.maximized;
  state_.fullscreen = live.fullscreen;
  state_.decorated = live.decorated;
  state_.visible = live.visible;
  return state_;
}

}  // namespace varlune::host
