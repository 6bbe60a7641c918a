// The paragraphs a document prints: its script paragraphs in order (outline paragraphs, plain paragraphs and page
// breaks are not printed), each with its element type (action when it has none), its text and comment runs as
// segments, and its full text. A line break inside a paragraph is a line feed in the full text, so it is printed as
// a line break. A manual page break before a paragraph (outline paragraphs between them aside) makes it start a
// new page.
#pragma once

#include "engine/document/Node.hpp"
#include "engine/interchange/pagination/PdfPagination.hpp"

#include <vector>

namespace varlune::interchange {

std::vector<PrintParagraph> printParagraphs(const document::Document& document);

}  // namespace varlune::interchange
