// Speed of the analysis: entities and statistics of a long script (the longest real screenplay among the shared
// fixtures when present, and a generated 120-page script), and search across 200 stored scripts of 120 pages each
// in a real database file, as a writer with a large library would run it.
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/analysis/search/ScriptSearch.hpp"
#include "engine/analysis/search/SearchableText.hpp"
#include "engine/app/StoreSearchSource.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/document/testing/GeneratedScreenplay.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/Database.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>

namespace varlune::analysis {
namespace {

const std::string& generatedScript() {
  static const std::string text = document::writeDocument(document::testing::generateScreenplay(120, 7));
  return text;
}

void BM_CalculateEntities_Generated120Pages(benchmark::State& state) {
  const std::string& text = generatedScript();
  for (auto _ : state) {
    EntityLists lists = calculateEntities(std::string_view(text), "script-benchmark");
    benchmark::DoNotOptimize(lists);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CalculateEntities_Generated120Pages)->Unit(benchmark::kMillisecond);

void BM_Statistics_Generated120Pages(benchmark::State& state) {
  const std::string& text = generatedScript();
  const EntityLists lists = calculateEntities(std::string_view(text), "script-benchmark");
  const StatisticsEntities entities{lists.scenes, lists.characters, lists.locations};
  for (auto _ : state) {
    ScriptStatistics figures = computeStatistics(std::string_view(text), entities);
    benchmark::DoNotOptimize(figures);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Statistics_Generated120Pages)->Unit(benchmark::kMillisecond);

// A database of 200 scripts of 120 pages each, stored through the content encoding, in a temporary folder.
class Library {
 public:
  static constexpr int kScripts = 200;

  Library() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varlune-search-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    auto opened = store::Database::open(folder_ / "library.sqlite", clock_.nowMs());
    if (!opened) throw std::runtime_error(opened.error());
    database_ = std::move(opened).value();
    const auto outcome = database_->write([&](store::Writer& writer) {
      writer.put(store::Collection::Projects, {{"id", "project-bench"}, {"name", "Library"}, {"isPrivate", true},
                                               {"userId", "user-bench"}, {"syncStatus", "synced"},
                                               {"localModifiedAt", 1}});
      for (int i = 0; i < kScripts; ++i) {
        const auto text = document::writeDocument(document::testing::generateScreenplay(120, 1000 + i));
        const store::EncodedContent encoded = store::compressIfBeneficial(text);
        writer.put(store::Collection::Scripts,
                   {{"id", "script-" + std::to_string(i)}, {"title", "Script " + std::to_string(i)},
                    {"projectId", "project-bench"}, {"content", encoded.stored},
                    {"isCompressed", encoded.isCompressed}, {"syncStatus", "synced"}, {"localModifiedAt", 1}});
      }
    });
    if (!outcome.status) throw std::runtime_error(outcome.status.error());
  }
  ~Library() {
    database_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  store::Database& database() { return *database_; }
  const std::filesystem::path& folder() const { return folder_; }
  ManualScheduler& clock() { return clock_; }

 private:
  std::filesystem::path folder_;
  ManualScheduler clock_;
  std::unique_ptr<store::Database> database_;
};

Library& library() {
  static Library instance;
  return instance;
}

FoldedTextCache texts{kFoldedTextBytes};

// A query that no script holds: every script is read and searched to the end (the worst case).
// first: nothing kept anywhere, so every script is decompressed, read and folded (a library never searched before);
// restart: the texts kept on disk by an earlier search, none in memory (the first search after a start);
// warm: the folded texts kept in memory from the previous search answer.
enum class Kept { Nothing, OnDisk, InMemory };

void searchLibrary(benchmark::State& state, const std::string& query, Kept kept) {
  Library& lib = library();
  const std::filesystem::path keptFolder = lib.folder() / "search-index";
  std::filesystem::remove_all(keptFolder);
  texts.keepOnDisk(kept == Kept::Nothing ? std::filesystem::path() : keptFolder);
  texts.clear();
  store::ContentManager warmContents(lib.clock());
  if (kept != Kept::Nothing) {  // the search before: fills the kept texts
    app::StoreSearchSource source(lib.database(), warmContents);
    benchmark::DoNotOptimize(searchScripts(source, texts, {query, "user-bench", 30, "script-7"}));
  }
  std::size_t found = 0;
  for (auto _ : state) {
    if (kept != Kept::InMemory) texts.clear();
    store::ContentManager coldContents(lib.clock());
    app::StoreSearchSource source(lib.database(), kept == Kept::InMemory ? warmContents : coldContents);
    const auto results = searchScripts(source, texts, {query, "user-bench", 30, "script-7"});
    found = results.size();
    benchmark::DoNotOptimize(results);
  }
  texts.keepOnDisk({});
  state.counters["results"] = static_cast<double>(found);
}

void BM_Search200Scripts_NoMatch_FirstEver(benchmark::State& state) { searchLibrary(state, "zebra crossing", Kept::Nothing); }
void BM_Search200Scripts_NoMatch_AfterRestart(benchmark::State& state) {
  searchLibrary(state, "zebra crossing", Kept::OnDisk);
}
void BM_Search200Scripts_NoMatch_Warm(benchmark::State& state) { searchLibrary(state, "zebra crossing", Kept::InMemory); }
void BM_Search200Scripts_CommonWord_Warm(benchmark::State& state) { searchLibrary(state, "the", Kept::InMemory); }
// Where a search's time goes: reading the 200 records, decoding their content, reading the block texts.
void BM_Library_ReadScriptRecords(benchmark::State& state) {
  Library& lib = library();
  store::ContentManager contents(lib.clock());
  for (auto _ : state) {
    app::StoreSearchSource source(lib.database(), contents);
    auto scripts = source.scriptsOfProjects({"project-bench"});
    benchmark::DoNotOptimize(scripts);
  }
}
void BM_Library_DecodeContent(benchmark::State& state) {
  Library& lib = library();
  app::StoreSearchSource reader(lib.database(), *std::make_unique<store::ContentManager>(lib.clock()));
  const auto scripts = reader.scriptsOfProjects({"project-bench"}).value();
  for (auto _ : state) {
    for (const auto& script : scripts) benchmark::DoNotOptimize(store::decompressContent(script.content));
  }
}
void BM_Library_BuildSearchableText(benchmark::State& state) {
  Library& lib = library();
  store::ContentManager contents(lib.clock());
  app::StoreSearchSource source(lib.database(), contents);
  const std::vector<SearchScript> scripts = source.scriptsOfProjects({"project-bench"}).value();
  std::vector<std::string> texts;
  for (const auto& script : scripts) texts.push_back(source.loadContent(script).value());
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(buildSearchableText(std::string_view(text)));
  }
}
// The yardstick for the warm search: grep -F for the same query over the same 200 decoded stored documents, one
// file each, as a whole process (it finds nothing either).
void BM_GrepFixed200Scripts_NoMatch(benchmark::State& state) {
  Library& lib = library();
  const std::filesystem::path folder = lib.folder() / "decoded";
  if (!std::filesystem::exists(folder)) {
    std::filesystem::create_directories(folder);
    store::ContentManager contents(lib.clock());
    app::StoreSearchSource source(lib.database(), contents);
    const std::vector<SearchScript> scripts = source.scriptsOfProjects({"project-bench"}).value();
    for (const auto& script : scripts) {
      std::ofstream(folder / (script.id + ".json"), std::ios::binary) << source.loadContent(script).value();
    }
  }
  const std::string command = "grep -r -F -l -- 'zebra crossing' '" + folder.string() + "'";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (status == -1 || WEXITSTATUS(status) != 1) state.SkipWithError("grep found the query or did not run");
  }
}

BENCHMARK(BM_Library_ReadScriptRecords)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Library_DecodeContent)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Library_BuildSearchableText)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Search200Scripts_NoMatch_FirstEver)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Search200Scripts_NoMatch_AfterRestart)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Search200Scripts_NoMatch_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search200Scripts_CommonWord_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepFixed200Scripts_NoMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlune::analysis
