// Entities and statistics of the longest real screenplay among the shared fixtures (a feature of about 120 pages),
// read by the Fountain reader. The folder comes from VARLUNE_SOURCE_DIR (the repository root) or the build's
// source folder; without the fixtures the benchmarks report an error and measure nothing.
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/interchange/Interchange.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace varlune::analysis {
namespace {

const std::string& longestFixture() {
  static const std::string content = [] {
    const char* source = std::getenv("VARLUNE_SOURCE_DIR");
    const std::filesystem::path root = source != nullptr ? source : VARLUNE_DEFAULT_SOURCE_DIR;
    std::ifstream in(root / ".." / "shared" / "fixtures" / "screenplays" / "vikings" / "vikings.fountain");
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty()) return std::string();
    auto imported = interchange::importScript(interchange::ImportKind::Fountain, text.str());
    return imported.success ? imported.content : std::string();
  }();
  return content;
}

void BM_CalculateEntities_LongestFixture(benchmark::State& state) {
  const std::string& content = longestFixture();
  if (content.empty()) return state.SkipWithError("the shared screenplay fixtures were not found");
  for (auto _ : state) {
    EntityLists lists = calculateEntities(std::string_view(content), "script-vikings");
    benchmark::DoNotOptimize(lists);
  }
}
BENCHMARK(BM_CalculateEntities_LongestFixture)->Unit(benchmark::kMillisecond);

void BM_Statistics_LongestFixture(benchmark::State& state) {
  const std::string& content = longestFixture();
  if (content.empty()) return state.SkipWithError("the shared screenplay fixtures were not found");
  const EntityLists lists = calculateEntities(std::string_view(content), "script-vikings");
  const StatisticsEntities entities{lists.scenes, lists.characters, lists.locations};
  for (auto _ : state) {
    ScriptStatistics figures = computeStatistics(std::string_view(content), entities);
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK(BM_Statistics_LongestFixture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlune::analysis
