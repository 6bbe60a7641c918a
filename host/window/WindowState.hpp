// The window geometry kept across runs in ".window-state.json" (in the configuration folder): one object keyed by
// window label ("main") whose values have exactly ten fields. Read once at start, applied to the new window in a
// fixed order, refreshed from the live window and written once at exit.
#pragma once

#include "engine/common/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace varlune::host {

inline constexpr const char* kWindowStateFileName = ".window-state.json";

struct WindowState {
  std::uint32_t width = 0;   // inner size, physical pixels
  std::uint32_t height = 0;
  std::int32_t x = 0;        // outer position, physical pixels
  std::int32_t y = 0;
  std::int32_t prev_x = 0;   // the position before the last move: the place to return to from maximized
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
  // A state whose size and position are all zero carries no geometry and is not applied.
  bool hasGeometry() const { return width != 0 || height != 0 || x != 0 || y != 0; }
};

using WindowStates = std::map<std::string, WindowState>;

// A missing, unreadable or malformed file (not an object of ten-field states) reads as no saved state.
WindowStates readWindowStates(const std::filesystem::path& file);
// JSON indented by two spaces; creates the folder when needed.
Status writeWindowStates(const std::filesystem::path& file, const WindowStates& states);

struct Rect {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

// What the host needs of a real window, in physical pixels. The platform layer implements it.
class WindowControls {
 public:
  virtual ~WindowControls() = default;
  virtual std::vector<Rect> monitors() = 0;
  virtual void setDecorated(bool decorated) = 0;
  virtual void move(std::int32_t x, std::int32_t y) = 0;
  virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
  virtual void maximize() = 0;
  virtual void setFullscreen(bool fullscreen) = 0;
  virtual void show() = 0;
};

// Applies a saved state in this order: decorations; position, only when the saved rectangle lies on a monitor
// connected now (prev_x/prev_y when maximized, else x/y); inner size; maximized; full screen; shown when visible.
void applyWindowState(const WindowState& state, WindowControls& window);

// The live window as measured at exit, in physical pixels.
struct LiveWindow {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool maximized = false, minimized = false, fullscreen = false, decorated = true, visible = true;
};

// Tracks the window's last normal (neither maximized, minimized nor full-screen) geometry during the run, so that
// a window closed while maximized keeps the place and size it returns to.
class WindowStateTracker {
 public:
  explicit WindowStateTracker(WindowState start) : state_(start) {}
  // Called whenever the window reports a new geometry or state.
  void observe(const LiveWindow& live);
  // The state to write at exit: flags always from the live window; size (when both non-zero) and position only
  // from a normal window, else the last normal geometry seen.
  WindowState finish(const LiveWindow& live);

 private:
  WindowState state_;
};

}  // namespace varlune::host
