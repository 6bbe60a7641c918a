// varlune: the desktop program. One window labelled "main" shows the interface, served from the asset table this
// executable carries; the interface talks to the engine through the bridge. The window's geometry is read from
// ".window-state.json" at start and written back at exit. No command-line arguments are read.
#include "engine/bridge/AppFolders.hpp"
#include "engine/bridge/Engine.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "host/assets/AssetStore.hpp"
#include "host/platform/DesktopShell.hpp"
#include "host/window/WindowState.hpp"

#include <cstdlib>
#include <iostream>
#include <optional>

const varlune::host::AssetTable& interfaceAssets();

namespace varlune::host {
namespace {

constexpr const char* kLabel = "main";
constexpr int kFirstWidth = 1200;
constexpr int kFirstHeight = 800;
constexpr const char* kIconPath = "/icon-192x192.png";
constexpr const char* kBeforeCloseScript =
    "if (typeof window.varluneBeforeClose === 'function') { await window.varluneBeforeClose(); } return true;";

ShellResponse serveAsset(const AssetStore& assets, const std::string& path) {
  auto asset = assets.getAsset(path);
  if (!asset) return {404, "text/plain", asset.error(), {}};
  ShellResponse response{200, asset->contentType, std::move(asset->bytes), {}};
  if (asset->contentSecurityPolicy) response.headers.emplace_back("Content-Security-Policy", *asset->contentSecurityPolicy);
  return response;
}

Status run() {
  const std::filesystem::path stateFile = bridge::configFolder() / kWindowStateFileName;
  WindowStates states = readWindowStates(stateFile);
  const std::optional<WindowState> saved =
      states.count(kLabel) != 0 && states.at(kLabel).hasGeometry() ? std::optional(states.at(kLabel)) : std::nullopt;

  const std::filesystem::path dataFolder = bridge::defaultDataFolder();
  bridge::Engine engine(dataFolder);
  AssetStore assets(interfaceAssets(), SecurityPolicy::configured());
  if (interfaceAssets().find("/index.html") == nullptr) {
    log::error("[Host]", "This build carries no interface; run tools/build.sh to embed it.");
  }

  WindowStateTracker tracker(saved.value_or(WindowState{}));
  std::optional<bridge::EventHub::Subscription> events;

  ShellOptions options;
  options.label = kLabel;
  options.title = std::string(config::APP_NAME);
  options.width = kFirstWidth;
  options.height = kFirstHeight;
  options.scheme = "app";
  options.host = "localhost";
  options.storageFolder = dataFolder / "webview";
  // A WebDriver session may drive the window only when the environment asks for it (the desktop tests).
  options.allowAutomation = std::getenv("VARLUNE_ALLOW_AUTOMATION") != nullptr;
  options.iconPath = kIconPath;
  // The page flushes its pending saves (the editor's text, the caret, the title page) before the window goes.
  options.beforeCloseScript = kBeforeCloseScript;
  options.closeWaitMs = static_cast<int>(config::SHUTDOWN_TIMEOUT_MS);

  ShellHooks hooks;
  hooks.serve = [&assets](const std::string& path) { return serveAsset(assets, path); };
  hooks.call = [&engine](std::string request, std::function<void(std::string)> reply) {
    engine.call(std::move(request), std::move(reply));
  };
  hooks.connectEvents = [&engine, &events](std::function<void(std::string)> push) {
    events = engine.events().subscribe([push](std::string_view event, const nlohmann::ordered_json& data) {
      push(bridge::Json{{"event", event}, {"data", data}}.dump(-1, ' ', false, bridge::Json::error_handler_t::replace));
    });
  };
  hooks.ready = [&saved](WindowControls& window) {
    if (saved) {
      applyWindowState(*saved, window);
    } else {
      window.show();
    }
  };
  hooks.changed = [&tracker](const LiveWindow& live) { tracker.observe(live); };
  std::optional<WindowState> closing;
  hooks.closing = [&tracker, &closing](const LiveWindow& live) { closing = tracker.finish(live); };

  Status shell = runDesktopShell(options, hooks);
  if (events) engine.events().unsubscribe(*events);
  if (!shell) return shell;

  if (closing) {
    states[kLabel] = *closing;
    // A failed write is not worth more than a line in the log.
    if (Status written = writeWindowStates(stateFile, states); !written) {
      log::warn("[Host]", "The window state was not saved: " + written.error());
    }
  }
  return ok();
}

}  // namespace
}  // namespace varlune::host

int main() {
  varlune::Status status = varlune::host::run();
  if (!status) {
    std::cerr << "error: an error occurred while running the application: " << status.error() << std::endl;
    return 1;
  }
  return 0;
}
