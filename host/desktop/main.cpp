// varlune: the desktop program. One window labelled "main" shows the interface, served from the asset table this
// executable carries; the interface talks to the engine through the bridge. The window's geometry is read from
// ".window-state.json" at start and written back at exit. The one argument read is a link into the program
// (`varlune varlune://app/auth/callback?...`, as the desktop starts it for the account's email links): handed to
// the window already open for the same data folder, or opened by this one when none is.
#include "engine/bridge/AppFolders.hpp"
#include "engine/bridge/Engine.hpp"
#include "engine/bridge/PageStartValues.hpp"
#include "engine/bridge/SaveDialog.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "host/assets/AssetStore.hpp"
#include "host/assets/PageStart.hpp"
#include "host/links/AppLinks.hpp"
#include "host/links/LinkRelay.hpp"
#include "host/platform/DesktopShell.hpp"
#include "host/window/WindowState.hpp"

#include <cstdlib>
#include <iostream>
#include <mutex>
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

ShellResponse serveAsset(const AssetStore& assets, bridge::Engine& engine, const std::string& path) {
  auto asset = assets.getAsset(path);
  if (!asset) return {404, "text/plain", asset.error(), {}};
  if (asset->path.ends_with(".html")) {
    // The appearance and the language go onto the page itself, so that the window's first frame is already right.
    const auto start = bridge::readPageStartValues(engine);
    asset->bytes = withPageStart(std::move(asset->bytes), start.theme, start.language);
  }
  ShellResponse response{200, asset->contentType, std::move(asset->bytes), {}};
  if (asset->contentSecurityPolicy) response.headers.emplace_back("Content-Security-Policy", *asset->contentSecurityPolicy);
  return response;
}

// The page opens each link the relay accepts: it saves what is pending first, then goes to the link's page.
std::string linkEvent(const std::string& target) {
  return bridge::Json{{"event", "desktop.link"}, {"data", {{"target", target}}}}.dump();
}

Status run(const std::optional<std::string>& linkTarget) {
  const std::filesystem::path stateFile = bridge::configFolder() / kWindowStateFileName;
  WindowStates states = readWindowStates(stateFile);
  const std::optional<WindowState> saved =
      states.count(kLabel) != 0 && states.at(kLabel).hasGeometry() ? std::optional(states.at(kLabel)) : std::nullopt;

  const std::filesystem::path dataFolder = bridge::defaultDataFolder();
  bridge::Engine engine(dataFolder);
  // Links handed over by later starts reach the page through the event channel, once it is connected.
  std::mutex pushMutex;
  std::function<void(std::string)> pushToPage;
  LinkRelay relay;
  if (Status listening = relay.listen(linkSocketPath(dataFolder), [&pushMutex, &pushToPage](std::string target) {
        std::lock_guard lock(pushMutex);
        if (pushToPage) pushToPage(linkEvent(target));
      });
      !listening) {
    log::warn("[Host]", "Links from other starts will not reach this window: " + listening.error());
  }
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
  if (linkTarget) options.entryPath = *linkTarget;
  options.storageFolder = dataFolder / "webview";
  // A WebDriver session may drive the window only when the environment asks for it (the desktop tests).
  options.allowAutomation = std::getenv("VARLUNE_ALLOW_AUTOMATION") != nullptr;
  options.iconPath = kIconPath;
  // The page flushes its pending saves (the editor's text, the caret, the title page) before the window goes.
  options.beforeCloseScript = kBeforeCloseScript;
  options.closeWaitMs = static_cast<int>(config::SHUTDOWN_TIMEOUT_MS);

  ShellHooks hooks;
  hooks.serve = [&assets, &engine](const std::string& path) { return serveAsset(assets, engine, path); };
  hooks.call = [&engine](std::string request, std::function<void(std::string)> reply) {
    engine.call(std::move(request), std::move(reply));
  };
  hooks.connectEvents = [&engine, &events, &pushMutex, &pushToPage](std::function<void(std::string)> push) {
    {
      std::lock_guard lock(pushMutex);
      pushToPage = push;
    }
    events = engine.events().subscribe([push](std::string_view event, const nlohmann::ordered_json& data) {
      push(bridge::Json{{"event", event}, {"data", data}}.dump(-1, ' ', false, bridge::Json::error_handler_t::replace));
    });
  };
  // Exports the writer saves go through the window's own dialog; the engine then writes the chosen file.
  hooks.connectSaveDialog = [](OpenSaveDialog open) {
    bridge::installSaveDialog([open](const bridge::SaveDialogRequest& request, bridge::SaveDialogAnswer answer) {
      open(SaveDialogOptions{request.suggestedName, request.typeName, request.mediaType}, std::move(answer));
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
  bridge::installSaveDialog({});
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

int main(int argc, char** argv) {
  std::optional<std::string> linkTarget;
  if (argc > 1) {
    const std::string link = argv[1];
    linkTarget = varlune::host::appLinkTarget(link);
    if (!linkTarget) {
      std::cerr << "error: the program does not open this link" << std::endl;
      return 2;
    }
    // A window is open for this data folder: it takes the link, and this start ends here.
    const auto socket = varlune::host::linkSocketPath(varlune::bridge::defaultDataFolder());
    if (!socket.empty() && varlune::host::handOverLink(socket, link)) return 0;
  }
  varlune::Status status = varlune::host::run(linkTarget);
  if (!status) {
    std::cerr << "error: an error occurred while running the application: " << status.error() << std::endl;
    return 1;
  }
  return 0;
}
