// The engine's share of an AI request on a feature-length script: reading the stored text, building the context of
// a generation or a regeneration (tagged text, cuts, names) and reading a model's reply back into paragraphs.
#include "engine/ai/ReplyParser.hpp"
#include "engine/ai/SceneContext.hpp"
#include "engine/ai/TaggedText.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/document/testing/GeneratedScreenplay.hpp"

#include <benchmark/benchmark.h>

namespace varlune::ai {
namespace {

const std::string& storedScript() {
  static const std::string text = document::writeDocument(document::testing::generateScreenplay(300));
  return text;
}

// A reply of ten scenes, as long as the 2000 tokens the request allows.
const std::string& reply() {
  static const std::string text = [] {
    std::string out;
    for (int scene = 0; scene < 10; ++scene) {
      out += "[HEADING] INT. WAREHOUSE " + std::to_string(scene) + " - NIGHT\n[ACTION] Rain hammers the roof.\n";
      out += "wrapped onto a second line\n[CHARACTER] MAYA\n[PAREN] quietly\n[DIALOGUE] We can't stay here.\n";
      out += "[CHARACTER] THEO\n[DIALOGUE] Then we run.\n[TRANSITION] CUT TO:\n";
    }
    return out;
  }();
  return text;
}

void GenerationContextAndReply(benchmark::State& state) {
  for (auto _ : state) {
    auto document = document::readDocument(storedScript());
    GenerationContext context = buildGenerationContext(document.value(), scriptNames(document.value()));
    benchmark::DoNotOptimize(context);
    auto lines = parseReply(reply());
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(GenerationContextAndReply)->Unit(benchmark::kMillisecond);

void RegenerationContextAndReply(benchmark::State& state) {
  for (auto _ : state) {
    auto document = document::readDocument(storedScript());
    auto context = buildRegenerationContext(document.value(), "", 60, scriptNames(document.value()));
    benchmark::DoNotOptimize(context);
    auto lines = parseReply(reply());
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(RegenerationContextAndReply)->Unit(benchmark::kMillisecond);

// The same on a tree already read (the editor's save road has read it moments before): context and reply alone.
void ContextOfAReadTreeAndReply(benchmark::State& state) {
  const document::Document document = document::readDocument(storedScript()).value();
  for (auto _ : state) {
    GenerationContext context = buildGenerationContext(document, scriptNames(document));
    benchmark::DoNotOptimize(context);
    auto lines = parseReply(reply());
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(ContextOfAReadTreeAndReply)->Unit(benchmark::kMillisecond);

void NamesOfAReadTree(benchmark::State& state) {
  const document::Document document = document::readDocument(storedScript()).value();
  for (auto _ : state) benchmark::DoNotOptimize(scriptNames(document));
}
BENCHMARK(NamesOfAReadTree)->Unit(benchmark::kMillisecond);

void ReadingTheStoredScript(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(document::readDocument(storedScript()));
}
BENCHMARK(ReadingTheStoredScript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlune::ai
