/*
 * Converts a cursor position to and from JSON and finds the node that a path of child indices
 * names in a document. Reading checks only the JSON's shape, so a position that was read may still
 * point nowhere; resolvePoint tests it against a document by walking the path with resolvePath and
 * then checking the offset. Paths have at most two levels, block then run, and the empty path
 * stands for the document itself. pathOf turns a location back into its path.
 */
#include "engine/document/CursorPosition.hpp"

#include "engine/document/JsonText.hpp"
#include "engine/document/JsonValue.hpp"
#include "engine/common/Text.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::document {

namespace {

void appendPath(std::string& out, const std::vector<long long>& path) {
  out += '[';
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i != 0) out += ',';
    appendJsonInteger(out, path[i]);
  }
  out += ']';
}

}  // namespace

std::string writeCursorPosition(const CursorPosition& position) {
  std::string out = "{\"anchorPath\":";
  appendPath(out, position.anchorPath);
  out += ",\"anchorOffset\":";
  appendJsonInteger(out, position.anchorOffset);
  out += ",\"focusPath\":";
  appendPath(out, position.focusPath);
  out += ",\"focusOffset\":";
  appendJsonInteger(out, position.focusOffset);
  out += '}';
  return out;
}

Result<CursorPosition> readCursorPosition(std::string_view text) {
  const auto parsed = parseJson(text);
  if (!parsed) return Result<CursorPosition>::failure("the cursor position is not valid JSON: " + parsed.error());
  const JsonValue& json = *parsed;
  if (!json.isObject()) return Result<CursorPosition>::failure("the cursor position is not a JSON object");
  // A missing key and a value that is not an integer both give false, and out is then left alone.
  // Negative numbers pass here and are refused by resolvePoint.
  auto readOffset = [&](const char* key, long long& out) -> bool {
    const JsonValue* found = json.find(key);
    if (found == nullptr || !found->isInteger()) return false;
    out = found->integer();
    return true;
  };
  auto readPath = [&](const char* key, std::vector<long long>& out) -> bool {
    const JsonValue* found = json.find(key);
    if (found == nullptr || !found->isArray()) return false;
    // An empty array is accepted and leaves the path empty. A bad element can leave earlier
    // indices in out, but the caller then returns a failure and drops the position.
    for (const JsonValue& index : found->items()) {
      if (!index.isInteger()) return false;
      out.push_back(index.integer());
    }
    return true;
  };
  CursorPosition position;
  if (!readPath("anchorPath", position.anchorPath)) {
    return Result<CursorPosition>::failure("the cursor position has no valid \"anchorPath\"");
  }
  if (!readOffset("anchorOffset", position.anchorOffset)) {
    return Result<CursorPosition>::failure("the cursor position has no valid \"anchorOffset\"");
  }
  if (!readPath("focusPath", position.focusPath)) {
    return Result<CursorPosition>::failure("the cursor position has no valid \"focusPath\"");
  }
  if (!readOffset("focusOffset", position.focusOffset)) {
    return Result<CursorPosition>::failure("the cursor position has no valid \"focusOffset\"");
  }
  return position;
}

Result<NodeLocation> resolvePath(const Document& document, const std::vector<long long>& path) {
  NodeLocation location;
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    const long long index = path[depth];
    // Stays 0 from the third level on, so a path such as [0,1,0] fails at level 2 and the run
    // found before it is never overwritten.
    std::size_t childCount = 0;
    if (depth == 0) {
      childCount = document.blocks.size();
    } else if (depth == 1) {
      // Level 0 has set location.block by now, or the loop would have returned.
      const Block& block = document.blocks[*location.block];
      childCount = holdsRuns(block) ? block.runs.size() : 0;
    }  // a run has no children
    // The sign is tested first because a negative index would turn into a huge number in the
    // unsigned comparison.
    if (index < 0 || static_cast<unsigned long long>(index) >= childCount) {
      return Result<NodeLocation>::failure("no node at index " + std::to_string(index) + " of path level " +
                                           std::to_string(depth));
    }
    if (depth == 0) {
      location.block = static_cast<std::size_t>(index);
    } else {
      location.run = static_cast<std::size_t>(index);
    }
  }
  return location;
}

Result<NodeLocation> resolvePoint(const Document& document, const std::vector<long long>& path, long long offset) {
  auto location = resolvePath(document, path);
  if (!location) return location;
  std::size_t size = 0;
  if (location->run) {
    const Run& run = document.blocks[*location->block].runs[*location->run];
    // Text is measured in UTF-16 units, so "café" has size 4 although it takes 5 bytes. A line
    // break allows offset 0 alone, whereas splitBlock also accepts 1 there.
    size = run.type == RunType::Linebreak ? 0 : text::utf16Length(run.text);
  } else if (location->block) {
    size = document.blocks[*location->block].runs.size();
  } else {
    size = document.blocks.size();
  }
  // An offset equal to the size is valid: it is the point after the last character or child.
  if (offset < 0 || static_cast<unsigned long long>(offset) > size) {
    return Result<NodeLocation>::failure("offset " + std::to_string(offset) + " does not fit a node of size " +
                                         std::to_string(size));
  }
  return location;
}

std::vector<long long> pathOf(const NodeLocation& location) {
  std::vector<long long> path;
  if (location.block) path.push_back(static_cast<long long>(*location.block));
  // A run index means nothing without its block, so a location holding only a run gives the empty
  // path.
  if (location.block && location.run) path.push_back(static_cast<long long>(*location.run));
  return path;
}

}  // namespace varlune::document
