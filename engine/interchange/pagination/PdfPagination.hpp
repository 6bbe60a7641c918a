// Cuts a script's paragraphs into printed pages and places every line on its page.
//
// Each paragraph is word-wrapped to its element's width and is as tall as its spacing plus its lines. A paragraph
// opens a new page when it, together with the paragraphs it keeps on its page (a heading the next two, a cue the
// next two, ...), no longer fits the page budget of LINES_PER_PAGE line units. Two rules make sure every printed
// baseline lies between the body's first (72 pt) and last (720 pt) baseline, which the budget alone does not:
//   1. a paragraph whose lines would fall below the last baseline moves whole to the next page, even when the
//      budget still has room (the budget counts the first paragraph's spacing, which is not drawn, and is one line
//      taller than the body);
//   2. a single paragraph taller than the whole body, first on its page, continues on the following pages; this is
//      the only case in which a paragraph is divided, since it cannot lie whole on any page.
// A manual page break before a paragraph starts a new page, as on screen (an empty page is never printed).
#pragma once

#include <string>
#include <vector>

namespace varlune::interchange {

struct PrintSegment {
  std::string text;
  int format = 0;
};

// One script paragraph as the printer sees it. fullText is the segments' texts joined; a line break inside the
// paragraph is a line feed in it.
struct PrintParagraph {
  std::string scriptType;
  std::vector<PrintSegment> textSegments;
  std::string fullText;
  bool startsNewPage = false;  // a manual page break stands before it
};

struct PrintLine {
  std::string text;
  std::string scriptType;
  int format = 0;  // the format bits of the paragraph's first segment, for every line of it
  bool isFirstLineOfParagraph = false;
  double baseline = 0;  // y of the baseline in points, from the top of the sheet
};

struct PrintPage {
  int pageNumber = 0;
  std::vector<PrintLine> lines;
};

std::vector<PrintPage> paginateForPrint(const std::vector<PrintParagraph>& paragraphs);

}  // namespace varlune::interchange
