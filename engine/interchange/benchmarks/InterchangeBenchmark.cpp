// Converting the longest real script to PDF: Fountain text to PDF bytes and Final Draft text to PDF bytes, the
// reading, pagination and drawing each on its own. Run from the repository (or with VARLUNE_SOURCE_DIR set) so that
// ../shared/fixtures/screenplays is found.
#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/pagination/PrintInput.hpp"
#include "engine/interchange/pdf/PdfExport.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <variant>

namespace {

namespace interchange = varlune::interchange;

// Returns the file's bytes unchanged. Without the variable the path starts at the working
// directory, as ./../shared/fixtures. A file that cannot be opened throws, so no benchmark goes on
// to time an empty text.
std::string fixture(const std::string& name) {
  const char* source = std::getenv("VARLUNE_SOURCE_DIR");
  const std::filesystem::path path = std::filesystem::path(source != nullptr ? source : ".") / ".." / "shared" /
                                     "fixtures" / "screenplays" / "vikings" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// std::get throws std::bad_variant_access when the reader returned an FdxError, so a refused
// fixture stops the run instead of timing the error path.
varlune::document::Document fromFdx(const std::string& text) {
  return std::get<interchange::fdx::FdxImport>(interchange::fdx::readFdx(text)).document;
}

// The fixture is loaded before the loop, which keeps disk access out of the timing; each iteration
// then reads, paginates and draws from scratch.
void FountainToPdf(benchmark::State& state) {
  const std::string text = fixture("vikings.fountain");
  for (auto _ : state) {
    auto pdf = interchange::pdf::writePdf(interchange::fountain::readFountain(text), std::nullopt, "vikings");
    // Makes the result count as used, so the optimizer cannot drop the work that produced it.
    benchmark::DoNotOptimize(pdf);
  }
  // Throughput counts input text, not PDF bytes: 10 iterations over 200,000 bytes report
  // 2,000,000.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Its byte rate is measured against the XML text, markup included, so compare times rather than
// rates with FountainToPdf.
void FdxToPdf(benchmark::State& state) {
  const std::string text = fixture("vikings.fdx");
  for (auto _ : state) {
    auto pdf = interchange::pdf::writePdf(fromFdx(text), std::nullopt, "vikings");
    benchmark::DoNotOptimize(pdf);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ReadFountain(benchmark::State& state) {
  const std::string text = fixture("vikings.fountain");
  for (auto _ : state) benchmark::DoNotOptimize(interchange::fountain::readFountain(text));
}

void ReadFdx(benchmark::State& state) {
  const std::string text = fixture("vikings.fdx");
  for (auto _ : state) benchmark::DoNotOptimize(fromFdx(text));
}

// Parsing and paragraph building run once as setup; the loop times pagination alone.
void PaginateForPrint(benchmark::State& state) {
  const auto paragraphs = interchange::printParagraphs(fromFdx(fixture("vikings.fdx")));
  for (auto _ : state) benchmark::DoNotOptimize(interchange::paginateForPrint(paragraphs));
}

void PrintParagraphs(benchmark::State& state) {
  const auto document = interchange::fountain::readFountain(fixture("vikings.fountain"));
  for (auto _ : state) benchmark::DoNotOptimize(interchange::printParagraphs(document));
}

// The pages are laid out once beforehand and reused by each iteration, leaving only the drawing in
// the measurement.
void RenderPdf(benchmark::State& state) {
  const auto pages =
      interchange::paginateForPrint(interchange::printParagraphs(interchange::fountain::readFountain(fixture("vikings.fountain"))));
  for (auto _ : state) benchmark::DoNotOptimize(interchange::pdf::renderPdf(pages, std::nullopt, "vikings"));
}

BENCHMARK(FountainToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(FdxToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFountain)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFdx)->Unit(benchmark::kMillisecond);
BENCHMARK(PaginateForPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderPdf)->Unit(benchmark::kMillisecond);

}  // namespace
