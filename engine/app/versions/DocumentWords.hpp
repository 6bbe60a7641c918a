// The word count that version history compares: every "text" value of the stored document, depth first, counted
// as words split at white space. Read with a streaming parser, so a long script is never built as a tree just to
// be counted.
#pragma once

#include <cstddef>
#include <string_view>

namespace varlune::app::versions {

// 0 for a text that is not JSON.
std::size_t documentWordCount(std::string_view storedDocument);

}  // namespace varlune::app::versions
