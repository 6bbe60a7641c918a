// The cursor position record saved beside a script's text: the selection's anchor and focus as paths of child
// indices from the root and offsets within the node reached.
//
// A path of length 0 is the root, of length 1 a block, of length 2 a run. An offset is a character position in
// UTF-16 code units for a run, a child index for a block or the root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"

namespace varlune::document {

struct CursorPosition {
  std::vector<long long> anchorPath;
  long long anchorOffset = 0;
  std::vector<long long> focusPath;
  long long focusOffset = 0;

  bool collapsed() const { return anchorPath == focusPath && anchorOffset == focusOffset; }
  bool operator==(const CursorPosition&) const = default;
};

// {"anchorPath":[...],"anchorOffset":n,"focusPath":[...],"focusOffset":n}, compact.
std::string writeCursorPosition(const CursorPosition& position);
// Fails on text that is not valid JSON or lacks one of the four keys, or whose values are not integers.
Result<CursorPosition> readCursorPosition(std::string_view text);

// The node a path leads to: the root (neither set), a block, or a run of a block.
struct NodeLocation {
  std::optional<std::size_t> block;
  std::optional<std::size_t> run;
  bool operator==(const NodeLocation&) const = default;
};

// Descends from the root by each index in turn; fails when an index is negative or beyond the children of the node
// reached, or a node on the way has no children (a page break, a run).
Result<NodeLocation> resolvePath(const Document& document, const std::vector<long long>& path);
// Resolves the path and checks that the offset fits the node reached (at most its length in UTF-16 code units for a
// run, at most its number of children for a block or the root).
Result<NodeLocation> resolvePoint(const Document& document, const std::vector<long long>& path, long long offset);

// The path of a location (the inverse of resolvePath).
std::vector<long long> pathOf(const NodeLocation& location);

}  // namespace varlune::document
