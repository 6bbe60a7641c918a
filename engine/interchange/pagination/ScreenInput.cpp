/*
 * Turns a document's blocks into items for the on-screen page estimate. For a stored document it
 * first reads the text into blocks, then passes the items straight to the paginator.
 */
#include "engine/interchange/pagination/ScreenInput.hpp"

#include "engine/document/StoredDocument.hpp"
#include "engine/document/TextContent.hpp"

#include <string>

namespace varlune::interchange {

std::vector<ScreenItem> screenItems(const document::Document& document) {
  std::vector<ScreenItem> items;
  for (std::size_t i = 0; i < document.blocks.size(); i++) {
    const document::Block& block = document.blocks[i];
    if (document::isPageBreak(block)) {
      items.push_back(ScreenItem{ScreenItem::Kind::PageBreak, std::to_string(i), {}, {}});
    } else if (document::isScriptParagraph(block)) {
      // The key counts skipped blocks too: script, outline, script gives the keys "0" and "2".
      items.push_back(ScreenItem{ScreenItem::Kind::Paragraph, std::to_string(i), block.scriptType,
                                 document::blockText(block)});
    }
  }
  return items;
}

Result<std::vector<PageStart>> screenPageStarts(std::string_view storedDocument) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  // The reader's error goes to the caller unchanged, and nothing is paginated.
  if (!document) return Result<std::vector<PageStart>>::failure(document.error());
  return paginateOnScreen(screenItems(*document));
}

}  // namespace varlune::interchange
