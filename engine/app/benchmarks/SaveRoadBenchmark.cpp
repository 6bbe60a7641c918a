// The save road on a 150-page script: from the call to the durable commit (encoding, entity calculation, derived
// records, one transaction with synchronous=FULL), next to a bare SQLite insert of the same document bytes into a
// one-table database with the same journal and sync settings, in the same run.
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/app/AppServices.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/document/testing/GeneratedScreenplay.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace varlune::app {
namespace {

constexpr int kPages = 150;

class NoQueue : public store::ChangeRecorder {
 public:
  Status enqueueChange(std::string_view, std::string_view, store::ChangeOperation, std::optional<Json>) override {
    return ok();
  }
};

class NoEvents : public EventSink {
 public:
  void emit(std::string_view, const nlohmann::ordered_json&) override {}
};

// Two versions of the same 150-page script that differ in one paragraph, as two saves of a writer's session do.
const std::string& version(std::int64_t which) {
  static const std::array<std::string, 2> versions = [] {
    document::Document document = document::testing::generateScreenplay(kPages);
    std::string first = document::writeDocument(document);
    document.blocks.push_back(document::makeScriptParagraph("action", "One more line."));
    return std::array<std::string, 2>{first, document::writeDocument(document)};
  }();
  return versions[which % 2];
}

std::filesystem::path scratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varlune-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// state.range(0): 1 when every save holds a text one paragraph apart from the last, 0 when it holds the same text
// (a save that changed nothing, such as a line typed and deleted again before the save).
void SaveRoad(benchmark::State& state) {
  const std::int64_t step = state.range(0);
  const std::filesystem::path folder = scratchFolder();
  {
    ManualScheduler clock;
    NoQueue queue;
    NoEvents events;
    auto database = std::move(store::Database::open(folder / "varlunedb.sqlite", clock.nowMs())).value();
    DataServices services(*database, queue, clock, events);
    services.store.projects.saveProject({{"id", "project-1"}, {"name", "P"}, {"isPrivate", true}, {"userId", "u"}});
    services.store.scripts.saveScript({{"id", "script-1"}, {"title", "T"}, {"projectId", "project-1"}});
    services.saveRoad.saveContent("script-1", version(0));
    std::int64_t i = step;
    for (auto _ : state) {
      auto saved = services.saveRoad.saveContent("script-1", version(i));
      i += step;
      if (!saved) state.SkipWithError(saved.error().c_str());
    }
    state.counters["bytes"] = static_cast<double>(version(0).size());
  }
  std::filesystem::remove_all(folder);
}

void BareSqliteInsert(benchmark::State& state) {
  const std::filesystem::path folder = scratchFolder();
  sqlite3* db = nullptr;
  sqlite3_open((folder / "bare.sqlite").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(id TEXT PRIMARY KEY, data TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t(id, data) VALUES('script-1', ?)", -1, &insert, nullptr);
  std::int64_t i = 0;
  for (auto _ : state) {
    const std::string& bytes = version(i++);
    sqlite3_bind_text(insert, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::filesystem::remove_all(folder);
}

// The parts of one save that run before its transaction, to show where the time goes.
void ReadDocument(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(document::readDocument(version(0)));
}

void CalculateEntities(benchmark::State& state) {
  const document::Document document = document::readDocument(version(0)).value();
  for (auto _ : state) benchmark::DoNotOptimize(analysis::calculateEntities(document, "script-1"));
}

void EncodeContent(benchmark::State& state) {
  ManualScheduler clock;
  store::ContentManager contents(clock);
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(contents.storeContent("script-1", version(i++)));
}

BENCHMARK(SaveRoad)->Arg(1)->Arg(0)->ArgName("changed")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(CalculateEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varlune::app
