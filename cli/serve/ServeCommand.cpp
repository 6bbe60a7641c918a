// varlune-cli serve [--port N] [--data-dir DIR]: the interface and the engine for a browser on this machine.
#include "cli/Command.hpp"
#include "cli/serve/LoopbackServer.hpp"
#include "cli/serve/RequestGuard.hpp"
#include "engine/bridge/AppFolders.hpp"
#include "host/assets/AssetStore.hpp"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

const varlune::host::AssetTable& interfaceAssets();

namespace varlune::cli {
namespace {

// Blocks SIGINT and SIGTERM in every thread (call before any thread starts) so that one thread can wait for them.
sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

int serveUsage() {
  std::cerr << "usage: varlune-cli serve [--port N] [--data-dir DIR]\n";
  return 2;
}

}  // namespace

int runServe(std::span<const std::string_view> arguments) {
  int port = 0;
  std::filesystem::path dataFolder = bridge::defaultDataFolder();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--port" && i + 1 < arguments.size()) {
      const std::string value(arguments[++i]);
      char* end = nullptr;
      const long parsed = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > 65535) return serveUsage();
      port = static_cast<int>(parsed);
    } else if (arguments[i] == "--data-dir" && i + 1 < arguments.size()) {
      dataFolder = std::filesystem::absolute(std::string(arguments[++i]));
    } else {
      return serveUsage();
    }
  }

  const host::AssetTable& table = interfaceAssets();
  if (table.find("/index.html") == nullptr) {
    std::cerr << "varlune-cli serve: this build carries no interface; run tools/build.sh first\n";
    return 1;
  }
  const sigset_t signals = stopSignals();
  host::AssetStore assets(table, host::SecurityPolicy::configured());
  bridge::Engine engine(dataFolder);
  LoopbackServer server(engine, assets, newToken());
  auto bound = server.bind(port);
  if (!bound) {
    std::cerr << "varlune-cli serve: " << bound.error() << "\n";
    return 1;
  }
  // Stops the server on Ctrl+C or a termination request; the process ends right after, so it is left detached.
  std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  }).detach();
  std::cout << "Varlune is served at " << server.address() << "\n"
            << "Open that address in a browser on this machine; press Ctrl+C to stop." << std::endl;
  return server.run() ? 0 : 1;
}

}  // namespace varlune::cli
