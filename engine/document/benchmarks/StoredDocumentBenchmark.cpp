// Reading and writing the stored document of a long script: the editor hands it over on every save, and every
// reader (entities, statistics, export, versions, sync) starts by reading it.
#include <benchmark/benchmark.h>

#include "engine/document/JsonValue.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/document/testing/GeneratedScreenplay.hpp"

namespace varlune::document {
namespace {

const Document& script300Pages() {
  static const Document document = testing::generateScreenplay(300);
  return document;
}

void BM_WriteStoredDocument300Pages(benchmark::State& state) {
  const Document& document = script300Pages();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = writeDocument(document);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["blocks"] = static_cast<double>(document.blocks.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["pages"] = testing::estimatedLines(document) / 56.0;
}
BENCHMARK(BM_WriteStoredDocument300Pages)->Unit(benchmark::kMillisecond);

void BM_ReadStoredDocument300Pages(benchmark::State& state) {
  const std::string text = writeDocument(script300Pages());
  for (auto _ : state) {
    auto document = readDocument(text);
    if (!document) state.SkipWithError(document.error().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadStoredDocument300Pages)->Unit(benchmark::kMillisecond);

// The JSON parsing alone, to tell its share of reading from the building of the tree.
void BM_ParseJson300Pages(benchmark::State& state) {
  const std::string text = writeDocument(script300Pages());
  for (auto _ : state) {
    auto value = parseJson(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJson300Pages)->Unit(benchmark::kMillisecond);

void BM_RoundTripStoredDocument300Pages(benchmark::State& state) {
  const std::string text = writeDocument(script300Pages());
  for (auto _ : state) {
    auto document = readDocument(text);
    const std::string again = writeDocument(*document);
    if (again.size() != text.size()) state.SkipWithError("the round trip changed the document");
    benchmark::DoNotOptimize(again.data());
  }
}
BENCHMARK(BM_RoundTripStoredDocument300Pages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlune::document
