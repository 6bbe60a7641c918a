// The items the on-screen page estimate walks: the document's script paragraphs (with their text as the editor
// holds it, a line break as a line feed) and page breaks, each keyed by its position among the root's children.
// Outline paragraphs and plain paragraphs take no room and are left out.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"
#include "engine/interchange/pagination/ScreenPagination.hpp"

#include <string_view>
#include <vector>

namespace varlune::interchange {

std::vector<ScreenItem> screenItems(const document::Document& document);

// The page starts of a stored document; the key of each is the position of its paragraph among the root's
// children ("0", "1", ...). Fails when the stored document cannot be read.
Result<std::vector<PageStart>> screenPageStarts(std::string_view storedDocument);

}  // namespace varlune::interchange
