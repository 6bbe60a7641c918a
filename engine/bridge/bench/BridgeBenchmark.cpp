// One bridge call from another thread to the engine's loop and back, as a transport makes it: the request text is
// parsed on the loop, dispatched through the method table and the answer text handed back. Run with
// --benchmark_repetitions=N to read the median.
#include "engine/bridge/Engine.hpp"

#include <benchmark/benchmark.h>

#include <future>

#include <unistd.h>

namespace varlune::bridge {
namespace {

void roundTrip(benchmark::State& state, const std::string& request) {
  Engine engine(std::filesystem::temp_directory_path() / ("varlune-bridge-bench-" + std::to_string(::getpid())));
  for (auto _ : state) {
    std::promise<std::string> answer;
    engine.call(request, [&answer](std::string text) { answer.set_value(std::move(text)); });
    benchmark::DoNotOptimize(answer.get_future().get());
  }
}

void BM_BridgeRoundTripVersion(benchmark::State& state) {
  roundTrip(state, R"({"id": 1, "method": "engine.version", "params": {}})");
}
BENCHMARK(BM_BridgeRoundTripVersion)->Unit(benchmark::kMicrosecond);

void BM_BridgeRoundTripConfigTable(benchmark::State& state) {
  roundTrip(state, R"({"id": 2, "method": "config.table"})");
}
BENCHMARK(BM_BridgeRoundTripConfigTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varlune::bridge
