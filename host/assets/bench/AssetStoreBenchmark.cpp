// Serving the embedded interface: the entry page (decompressed, nonce-filled, with its policy) and the largest
// asset of the build, as the web view asks for them on every start.
#include "host/assets/AssetStore.hpp"

#include <benchmark/benchmark.h>

// Declared at global scope, outside the namespace, and must match the generated definition in name
// and scope to link.
const varlune::host::AssetTable& interfaceAssets();

namespace varlune::host {
namespace {

// Compares compressed sizes, not served ones. The first entry wins a tie, and an empty table gives
// null.
const AssetEntry* largest() {
  const AssetEntry* found = nullptr;
  for (const auto& entry : interfaceAssets().entries) {
    if (found == nullptr || entry.compressedSize > found->compressedSize) found = &entry;
  }
  return found;
}

void serve(benchmark::State& state, std::string_view path) {
  AssetStore store(interfaceAssets(), SecurityPolicy::configured());
  // One untimed request proves that the path can be served, so the timed loop may dereference its
  // result without a check.
  if (!store.getAsset(path)) {
    state.SkipWithError("the build carries no interface");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto asset = store.getAsset(path);
    // Counts bytes after decompression, so the reported throughput is that of the served content.
    bytes += asset->bytes.size();
    benchmark::DoNotOptimize(asset);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ServeEntryPage(benchmark::State& state) { serve(state, "/"); }
BENCHMARK(BM_ServeEntryPage);

void BM_ServeLargestAsset(benchmark::State& state) {
  const AssetEntry* entry = largest();
  if (entry == nullptr) {
    state.SkipWithError("the build carries no interface");
    return;
  }
  // The label names the measured file, since the largest one can change from build to build.
  state.SetLabel(std::string(entry->path));
  serve(state, entry->path);
}
BENCHMARK(BM_ServeLargestAsset);

void BM_ServeWholeInterface(benchmark::State& state) {
  AssetStore store(interfaceAssets(), SecurityPolicy::configured());
  std::size_t bytes = 0;
  // One iteration serves the complete table, which is why the time is reported in milliseconds.
  for (auto _ : state) {
    for (const auto& entry : interfaceAssets().entries) bytes += store.getAsset(entry.path)->bytes.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // These counters give the table's size next to the timing, so a slower run can be told from a
  // bigger build.
  state.counters["assets"] = static_cast<double>(interfaceAssets().entries.size());
  state.counters["compressed_bytes"] = static_cast<double>(interfaceAssets().compressedBytes());
}
BENCHMARK(BM_ServeWholeInterface)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlune::host
