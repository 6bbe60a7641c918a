// Saving and loading a 500 KB script content through the script services (encoding, schema check, durable write),
// once as a screenplay that compresses and once as text that does not (stored plain).
#include "engine/common/ManualScheduler.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/document/testing/GeneratedScreenplay.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/StoreServices.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace varlune::store {
namespace {

// Times script saves, cached and uncached loads, and bare compression on texts of at least 512,000
// bytes. Where a benchmark takes an argument, it picks the text: content() maps 0 to the random
// text and anything else to the screenplay, and label() names the run by the same rule, so the two
// must change together. The save and load benchmarks each build their own Store, a database in a
// fresh temporary folder, and start from no records. Both texts are made on first use and shared
// from then on.
constexpr std::size_t kContentBytes = 500 * 1024;

// Accepts each change and drops it, so the timings hold no cost of recording a queue.
class NoQueue : public ChangeRecorder {
 public:
  Status enqueueChange(std::string_view, std::string_view, ChangeOperation, std::optional<Json>) override {
    return ok();
  }
};

// A generated screenplay's stored document, at least 500 KB.
const std::string& screenplay() {
  static const std::string text = [] {
    // The size of a page is not known beforehand, so the script grows five pages at a time until
    // its serialized form, not its page count, reaches the limit.
    for (int pages = 100;; pages += 5) {
      std::string stored = document::writeDocument(document::testing::generateScreenplay(pages));
      if (stored.size() >= kContentBytes) return stored;
    }
  }();
  return text;
}

// Random printable text: compression would not save 10 percent, so it is stored plain.
const std::string& incompressible() {
  static const std::string text = [] {
    // The fixed seed yields the same text in every run, which keeps results comparable.
    std::mt19937 random(3);
    std::string out(kContentBytes, ' ');
    // 33 plus 0 to 93 gives the codes 33 to 126: printable ASCII without the space, one byte per
    // character.
    for (auto& c : out) c = static_cast<char>(33 + random() % 94);
    return out;
  }();
  return text;
}

const std::string& content(std::int64_t kind) { return kind == 0 ? incompressible() : screenplay(); }

struct Store {
  Store() {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "varlune-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    database = std::move(Database::open(folder / "varlunedb.sqlite", clock.nowMs())).value();
    services = std::make_unique<StoreServices>(*database, queue, clock);
  }
  ~Store() {
    // The services were built on the database, so they go first, and the database goes before its
    // folder is deleted.
    services.reset();
    database.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  ManualScheduler clock;
  NoQueue queue;
  std::unique_ptr<Database> database;
  std::unique_ptr<StoreServices> services;
};

void label(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "plain" : "compressed");
  state.counters["content_bytes"] = static_cast<double>(content(state.range(0)).size());
  // Needs the final iteration count, so label() is called after the timing loop: 10 passes over
  // the plain text count as 5,120,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content(state.range(0)).size()));
}

void BM_SaveScriptContent(benchmark::State& state) {
  Store store;
  const std::string& text = content(state.range(0));
  for (auto _ : state) {
    auto saved = store.services->scripts.saveScript(
        {{"id", "script-1"}, {"title", "Long"}, {"projectId", "project-1"}, {"content", text}});
    if (!saved) state.SkipWithError(saved.error().c_str());
    state.counters["stored_bytes"] = static_cast<double>(saved.value()["compressedSize"].get<double>());
  }
  label(state);
}
BENCHMARK(BM_SaveScriptContent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading after the save: the decoded text comes from the cache.
void BM_LoadScriptContentCached(benchmark::State& state) {
  Store store;
  (void)store.services->scripts.saveScript(
      {{"id", "script-1"}, {"title", "Long"}, {"projectId", "project-1"}, {"content", content(state.range(0))}});
  for (auto _ : state) {
    auto loaded = store.services->scripts.loadScriptRecord("script-1");
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  label(state);
}
BENCHMARK(BM_LoadScriptContentCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading content another client wrote (replication, backup import): decoded from the stored form every time.
void BM_LoadScriptContentUncached(benchmark::State& state) {
  Store store;
  const EncodedContent encoded = compressIfBeneficial(content(state.range(0)));
  // Writing the record directly bypasses the services' content manager, so the record must carry
  // its own isCompressed flag.
  const auto written = store.database->write([&](Writer& writer) {
    writer.put(Collection::Scripts, Json{{"id", "script-1"}, {"title", "Long"}, {"projectId", "project-1"},
                                         {"content", encoded.stored}, {"isCompressed", encoded.isCompressed},
                                         {"syncStatus", "synced"}, {"localModifiedAt", 1}});
  });
  if (!written.status) state.SkipWithError(written.status.error().c_str());
  for (auto _ : state) {
    // Building the manager and its records object stays off the clock; a new pair per pass keeps
    // one pass's decoded text from serving the next.
    state.PauseTiming();
    ContentManager fresh(store.clock);  // empty caches
    ScriptRecords scripts(store.services->records, fresh);
    state.ResumeTiming();
    auto loaded = scripts.loadScriptRecord("script-1");
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  label(state);
}
BENCHMARK(BM_LoadScriptContentUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CompressScreenplay(benchmark::State& state) {
  std::size_t stored = 0;
  for (auto _ : state) stored = compressText(screenplay()).size();
  state.counters["stored_bytes"] = static_cast<double>(stored);
  // Throughput counts the uncompressed input, not the stored size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * screenplay().size()));
}
BENCHMARK(BM_CompressScreenplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlune::store
