#include "engine/document/EditorForm.hpp"

#include <algorithm>

#include "engine/document/StoredDocument.hpp"

namespace varlune::document {
namespace {

constexpr std::string_view kTextModes[] = {"normal", "token", "segmented"};
constexpr std::string_view kAlignments[] = {"", "left", "start", "center", "right", "end", "justify"};
constexpr std::string_view kTabText = "\t";

template <std::size_t N>
bool oneOf(std::string_view value, const std::string_view (&allowed)[N]) {
  return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

void fitDirection(std::optional<std::string>& direction) {
  if (direction && *direction != "ltr" && *direction != "rtl") direction.reset();
}

void fitAlignment(std::string& format) {
  if (!oneOf(format, kAlignments)) format.clear();
}

void fitRun(Run& run) {
  if (run.type == RunType::Linebreak) return;
  if (!oneOf(run.mode, kTextModes)) run.mode = "normal";
  if (run.type != RunType::Tab) return;
  if (run.text != kTabText) {
    // The editor's tab holds exactly one tab character: other characters read as a tab would be lost there.
    run.type = RunType::Text;
    return;
  }
  // The editor's tab is always unmergeable and in the normal mode; it cannot be given other values.
  run.detail = detail::UNMERGEABLE;
  run.mode = "normal";
}

}  // namespace

void fitForEditor(Document& document) {
  fitDirection(document.direction);
  for (Block& block : document.blocks) {
    if (!holdsRuns(block)) continue;
    fitDirection(block.direction);
    fitAlignment(block.format);
    for (Run& run : block.runs) fitRun(run);
  }
}

Result<std::string> editorForm(std::string_view storedText) {
  if (storedText.empty()) return std::string();
  auto read = readDocumentNamingCause(storedText);
  if (!read) return Result<std::string>::failure(read.error());
  fitForEditor(read.value());
  return writeDocument(read.value());
}

}  // namespace varlune::document
