// The small surface a desktop platform provides: one window holding a web view that loads the interface through a
// custom URL scheme served from memory, a script message channel with reply for bridge calls, script evaluation
// for engine events, and the window's geometry. host/platform/gtk/ implements it with GTK 3 and WebKitGTK; another
// system's web view can take its place without touching the rest of the host.
#pragma once

#include "engine/common/Result.hpp"
#include "host/window/WindowState.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varlune::host {

struct ShellResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ShellOptions {
  std::string label;  // "main"
  std::string title;  // "Varlune"
  int width = 0;      // first-start inner size, logical pixels
  int height = 0;
  std::string scheme;  // the interface's origin is <scheme>://<host>/
  std::string host;
  std::string entryPath = "/";          // the page the window opens first
  std::filesystem::path storageFolder;  // the web view's own storage
  bool allowAutomation = false;         // let a WebDriver session drive the main view
  std::string iconPath;                 // a PNG of the interface's origin shown as the window's icon
  // Before the window closes, the page is asked to save what is pending: this expression is awaited in the page
  // (at most closeWaitMs), then the window closes whatever the answer.
  std::string beforeCloseScript;
  int closeWaitMs = 0;
};

// What the window's save dialog offers: the suggested file name and its one file type.
struct SaveDialogOptions {
  std::string suggestedName;
  std::string typeName;
  std::string mediaType;
};
// Opens the window's save dialog from any thread; the answer (the chosen absolute path, or nothing when the writer
// cancelled) comes exactly once, on the window's thread.
using OpenSaveDialog =
    std::function<void(SaveDialogOptions options, std::function<void(std::optional<std::string> path)> answer)>;

struct ShellHooks {
  // Serves one path of the interface's origin. Runs on the window's thread.
  std::function<ShellResponse(const std::string& path)> serve;
  // Handles one bridge call; reply may be called later and from any thread, exactly once.
  std::function<void(std::string request, std::function<void(std::string answer)> reply)> call;
  // Receives the function that pushes one event (JSON text) to the page; it may be called from any thread.
  std::function<void(std::function<void(std::string event)> push)> connectEvents;
  // Receives the function that opens the window's save dialog (valid while the window exists).
  std::function<void(OpenSaveDialog open)> connectSaveDialog;
  // The window was created and is ready: apply the saved geometry.
  std::function<void(WindowControls& window)> ready;
  // The window reported a geometry or state change.
  std::function<void(const LiveWindow& live)> changed;
  // The window is closing: its last live geometry, measured from the window itself.
  std::function<void(const LiveWindow& live)> closing;
};

// Where a navigation of the view may go: the application's own origin stays in the view; a link the writer clicks to
// a web page opens in the system's browser; everything else (a dropped file, a script sending the view elsewhere)
// is refused, so the view never leaves the application.
enum class NavigationVerdict { Allow, OpenInBrowser, Refuse };
NavigationVerdict judgeNavigation(const std::string& uri, const std::string& appOrigin, bool clickedLink);

// Creates the main window and runs the event loop until the window closes. Fails when the shell cannot be created
// or its loop fails.
Status runDesktopShell(const ShellOptions& options, const ShellHooks& hooks);

}  // namespace varlune::host
