#include "engine/fuzz/RoundTrip.hpp"

#include "engine/document/StoredDocument.hpp"
#include "engine/fuzz/FuzzCheck.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"
#include "engine/interchange/fdx/FdxWriter.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"
#include "engine/interchange/fountain/FountainWriter.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>
#include <string>
#include <variant>

namespace varlune::fuzz {
namespace {

struct FdxRead {
  document::Document document;
  bool cut = false;  // a paragraph was longer than the reader keeps, and its text was cut
};

// The document a Final Draft file reads as; nothing when the reader refuses it (a file without any text), which
// must never be for a parse error.
std::optional<FdxRead> readWrittenFdx(const std::string& file) {
  auto read = interchange::fdx::readFdx(file);
  if (const auto* error = std::get_if<interchange::fdx::FdxError>(&read)) {
    require(error->code != "XML_PARSE_ERROR", "a written Final Draft file parses");
    return std::nullopt;
  }
  auto& imported = std::get<interchange::fdx::FdxImport>(read);
  FdxRead out{std::move(imported.document), false};
  for (const std::string& warning : imported.warnings) out.cut = out.cut || warning.starts_with("Paragraph text exceeds");
  return out;
}

// The document with each distinct block once, in the order of first appearance. The stored form writes and reads
// every block on its own, so these blocks show every fault the whole document's stored form can show; a large input
// of many repeated short lines (12 MB of stored JSON for half a megabyte of text) is then checked at the cost of its
// distinct lines.
document::Document distinctBlocks(const document::Document& document) {
  document::Document out = document;
  out.blocks.clear();
  std::unordered_map<std::size_t, std::vector<std::size_t>> seen;  // hash of a block's texts -> blocks in `out`
  for (const document::Block& block : document.blocks) {
    std::size_t hash = std::hash<std::string>{}(block.scriptType) ^ (static_cast<std::size_t>(block.type) << 1);
    for (const document::Run& run : block.runs) hash = hash * 31 + std::hash<std::string>{}(run.text);
    std::vector<std::size_t>& same = seen[hash];
    const bool repeated =
        std::any_of(same.begin(), same.end(), [&](std::size_t index) { return out.blocks[index] == block; });
    if (repeated) continue;
    same.push_back(out.blocks.size());
    out.blocks.push_back(block);
  }
  return out;
}

}  // namespace

void checkStoredForm(const document::Document& whole) {
  const document::Document document = distinctBlocks(whole);
  const std::string stored = document::writeDocument(document);
  const Result<document::Document> again = document::readDocument(stored);
  require(again.success(), "the stored form of a document reads back");
  requireEqual(stored, document::writeDocument(*again), "the stored form reads back to the same document");
}

void checkFountainRoundTrip(const document::Document& document, const interchange::TitlePage& titlePage,
                            bool readByThisFormat) {
  namespace fountain = interchange::fountain;
  const auto written = [](const fountain::FountainImport& read) {
    return fountain::writeFountain(read.document, read.titlePage.value_or(interchange::TitlePage{}));
  };
  // The title page reads back into the title page; a value the block writes on several lines comes back on one,
  // so a filled title page takes one normalising round.
  std::string file = fountain::writeFountain(document, titlePage);
  if (!readByThisFormat || titlePage.anyFilled()) file = written(fountain::readFountainScript(file));
  requireEqual(file, written(fountain::readFountainScript(file)), "a written Fountain file reads back to itself");
}

void checkFdxRoundTrip(const document::Document& document, const interchange::TitlePage& titlePage,
                       bool readByThisFormat) {
  namespace fdx = interchange::fdx;
  std::string file = fdx::writeFdx(document, titlePage);
  std::optional<FdxRead> read = readWrittenFdx(file);
  if (!read) return;
  // A cut text may end in white space, which the next reading trims: one more round is allowed for it.
  const int normalisingRounds = (readByThisFormat ? 0 : 1) + (read->cut ? 1 : 0);
  for (int round = 0; round < normalisingRounds; ++round) {
    file = fdx::writeFdx(read->document, titlePage);
    read = readWrittenFdx(file);
    require(read.has_value(), "a Final Draft file written from a read one reads again");
  }
  requireEqual(file, fdx::writeFdx(read->document, titlePage), "a written Final Draft file reads back to itself");
}

}  // namespace varlune::fuzz
