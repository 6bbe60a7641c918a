// A burst of saves through the queue, and compaction of a large queue.
#include "engine/common/ManualScheduler.hpp"
#include "engine/store/StoreServices.hpp"
#include "engine/sync/ChangeQueue.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace varlune::sync {
namespace {

using store::Collection;

struct Bench {
  Bench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varlune-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    database = std::move(store::Database::open(folder / "varlunedb.sqlite", clock.nowMs())).value();
    queue = std::make_unique<ChangeQueue>(*database, clock, [] { return std::nullopt; });
    queue->setPushRequester([this] { ++queueWrites; });  // one request per successful bulk write
    services = std::make_unique<store::StoreServices>(*database, *queue, clock);
  }
  ~Bench() {
    services.reset();
    queue.reset();
    database.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  ManualScheduler clock;
  std::unique_ptr<store::Database> database;
  std::unique_ptr<ChangeQueue> queue;
  std::unique_ptr<store::StoreServices> services;
  int queueWrites = 0;
};

Json scene(int i) {
  return Json{{"id", "scene-" + std::to_string(i % 2000)}, {"number", i}, {"title", "INT. HOUSE - DAY"},
              {"documentOrder", i % 1000}, {"scriptId", "script-1"}};
}

// 10 000 saves in a burst (each durable when it returns), then the queue writes that follow; counters: the queue's
// size afterwards (compaction keeps it to one item per record) and the number of queue writes.
void BM_SaveBurst(benchmark::State& state) {
  Bench bench;  // one iteration: the burst starts from an empty database
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      if (!bench.services->accessors.saveScene(scene(i))) state.SkipWithError("save failed");
    }
    bench.clock.advance(1000);
  }
  state.counters["queue_items"] = static_cast<double>(bench.database->count(Collection::SyncQueue).value());
  state.counters["queue_writes"] = bench.queueWrites;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveBurst)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Compaction of a queue of 10 000 items for 1 000 records.
void BM_Compaction(benchmark::State& state) {
  Bench bench;  // one iteration: compaction empties what it measures
  {
    // Written straight to the collection: a flush would compact long before the queue reached this size.
    const auto written = bench.database->write([&](store::Writer& writer) {
      for (int i = 0; i < state.range(0); ++i) {
        const std::string recordId = "scene-" + std::to_string(i % 1000);
        writer.insert(Collection::SyncQueue,
                      Json{{"id", ChangeQueue::itemId("scenes", recordId, bench.clock.nowMs())},
                           {"collectionName", "scenes"}, {"documentId", recordId}, {"operation", "update"},
                           {"data", scene(i)}, {"retryCount", 0}, {"createdAt", bench.clock.nowMs() + i}});
      }
    });
    if (!written.status) state.SkipWithError(written.status.error().c_str());
  }
  for (auto _ : state) {
    const std::size_t removed = bench.queue->compact();
    state.counters["removed"] = static_cast<double>(removed);
  }
}
BENCHMARK(BM_Compaction)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace varlune::sync
