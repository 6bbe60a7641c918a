// The interface and the engine bridge over HTTP on 127.0.0.1, for a browser: assets from the same embedded table
// as the desktop window (with the same policy headers), bridge calls by POST to BRIDGE_CALL_PATH, engine events as
// server-sent events from BRIDGE_EVENTS_PATH. Every request passes the checks of RequestGuard.
#pragma once

#include "engine/bridge/Engine.hpp"
#include "engine/common/Result.hpp"
#include "host/assets/AssetStore.hpp"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace varlune::cli {

class LoopbackServer {
 public:
  LoopbackServer(bridge::Engine& engine, const host::AssetStore& assets, std::string token);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and returns the port.
  Result<int> bind(int port);
  // Serves until stop(); returns false when the server failed.
  bool run();
  // Ends open event streams and makes run() return. Safe from any thread.
  void stop();

  // The address to open, with the token in the fragment: http://127.0.0.1:<port>/#token=<token>
  std::string address() const;

 private:
  struct EventStreams;
  void routes();

  bridge::Engine& engine_;
  const host::AssetStore& assets_;
  std::string token_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
  std::shared_ptr<EventStreams> streams_;
};

}  // namespace varlune::cli
