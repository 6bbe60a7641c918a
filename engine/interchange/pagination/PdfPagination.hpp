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
  bool centered = false;       // centred between the body's edges (Fountain's >centred< action)
  bool beside = false;         // a cue that speaks beside the speech before it (dual dialogue)
};

enum class Paper { Letter, A4 };

// How pages are cut. The standard rule (PdfPagination.cpp) is the default; the industry rule (IndustryPagination)
// sets the body as the screenplay trade prints it.
struct PrintOptions {
  bool industry = false;
  Paper paper = Paper::Letter;
  // Industry pages: a cue of the speaker who also spoke last in the scene, with only action between, gets
  // " (CONT'D)".
  bool continuedAfterAction = false;
};

struct PrintLine {
  std::string text;
  std::string scriptType;
  int format = 0;  // the format bits of the paragraph's first segment, for every line of it
  bool isFirstLineOfParagraph = false;
  double baseline = 0;  // y of the baseline in points, from the top of the sheet
  int paragraph = -1;   // the index of the paragraph it belongs to; -1 for a (MORE) or repeated cue line
  bool centered = false;  // drawn centred between the body's edges instead of from the element's left edge
  // 0: the element's own column; 1 and 2: the left and the right column of two speeches printed side by side.
  int column = 0;
};

struct PrintPage {
  int pageNumber = 0;
  std::vector<PrintLine> lines;
};

// The standard rule on US Letter; on A4 the budget and the body grow by the lines the taller sheet adds.
std::vector<PrintPage> paginateForPrint(const std::vector<PrintParagraph>& paragraphs, Paper paper = Paper::Letter);

// The pages under the chosen rule.
std::vector<PrintPage> paginate(const std::vector<PrintParagraph>& paragraphs, const PrintOptions& options);

// The sheet in points.
double sheetWidth(Paper paper);
double sheetHeight(Paper paper);

}  // namespace varlune::interchange
