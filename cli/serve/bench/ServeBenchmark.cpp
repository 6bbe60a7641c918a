// varlune-cli serve as the browser meets it: a bridge call by POST over loopback HTTP (token and origin checked,
// answered by the engine's loop), and the entry page with its policy header. Run with --benchmark_repetitions=N to
// read the median.
#include "cli/serve/LoopbackServer.hpp"
#include "cli/serve/RequestGuard.hpp"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <thread>

#include <unistd.h>

const varlune::host::AssetTable& interfaceAssets();

namespace varlune::cli {
namespace {

struct RunningServer {
  bridge::Engine engine{std::filesystem::temp_directory_path() /
                        ("varlune-serve-bench-" + std::to_string(::getpid()))};
  host::AssetStore assets{interfaceAssets(), host::SecurityPolicy::configured()};
  std::string token = newToken();
  LoopbackServer server{engine, assets, token};
  int port = *server.bind(0);
  std::thread thread{[this] { server.run(); }};
  ~RunningServer() {
    server.stop();
    thread.join();
  }
};

void BM_HttpBridgeRoundTrip(benchmark::State& state) {
  RunningServer running;
  httplib::Client client("127.0.0.1", running.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + running.token},
                                 {"Origin", "http://127.0.0.1:" + std::to_string(running.port)}};
  for (auto _ : state) {
    auto answer = client.Post("/bridge/call", headers, R"({"id":1,"method":"engine.version"})", "application/json");
    if (!answer || answer->status != 200) state.SkipWithError("the call failed");
  }
}
BENCHMARK(BM_HttpBridgeRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_HttpServeEntryPage(benchmark::State& state) {
  RunningServer running;
  httplib::Client client("127.0.0.1", running.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    auto answer = client.Get("/");
    if (!answer || answer->status != 200) state.SkipWithError("the build carries no interface");
  }
}
BENCHMARK(BM_HttpServeEntryPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varlune::cli
