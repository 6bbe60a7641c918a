#include "engine/interchange/pagination/PdfPagination.hpp"

#include "engine/interchange/pagination/IndustryPagination.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/WordWrap.hpp"

#include <cmath>
#include <cstddef>

namespace varlune::interchange {
namespace {

struct Measured {
  std::vector<std::string> lines;
  double spacing = 0;
  double height = 0;  // spacing + lines, in line units
  int keep = 0;
  int format = 0;
};

std::vector<Measured> measure(const std::vector<PrintParagraph>& paragraphs) {
  std::vector<Measured> measured;
  measured.reserve(paragraphs.size());
  for (const PrintParagraph& paragraph : paragraphs) {
    Measured m;
    m.lines = wrapWords(paragraph.fullText, geometry::printedWrapWidth(paragraph.scriptType));
    m.spacing = geometry::printedSpacing(paragraph.scriptType);
    m.height = m.spacing + static_cast<double>(m.lines.size());
    m.keep = geometry::keepTogether(paragraph.scriptType);
    m.format = paragraph.textSegments.empty() ? 0 : paragraph.textSegments.front().format;
    measured.push_back(std::move(m));
  }
  return measured;
}

// Places lines on pages and keeps the two running totals of the current page: the budget used (line units, the
// first paragraph's spacing included) and the drawn height (line units below the first baseline, without it).
class PageBuilder {
 public:
  explicit PageBuilder(std::vector<PrintPage>& pages) : pages_(pages) {}

  bool pageIsEmpty() const { return pages_.empty() || pages_.back().lines.empty(); }
  double budgetUsed() const { return budget_; }
  double drawn() const { return drawn_; }

  void newPage() {
    if (!pages_.empty() && pages_.back().lines.empty()) return;
    pages_.push_back(PrintPage{static_cast<int>(pages_.size()) + 1, {}});
    budget_ = 0;
    drawn_ = 0;
  }

  // Moves lines [from, to) of a paragraph to the current page.
  void place(const PrintParagraph& paragraph, int index, Measured& m, std::size_t from, std::size_t to) {
    if (pages_.empty()) newPage();
    const bool first = pageIsEmpty();
    budget_ += (from == 0 ? m.spacing : 0) + static_cast<double>(to - from);
    if (!first && from == 0) drawn_ += m.spacing;
    const double top = geometry::page("FIRST_BASELINE");
    const double pitch = geometry::page("LINE_PITCH");
    for (std::size_t k = from; k < to; k++) {
      pages_.back().lines.push_back(
          PrintLine{std::move(m.lines[k]), paragraph.scriptType, m.format, k == 0, top + drawn_ * pitch, index,
                    paragraph.centered});
      drawn_ += 1;
    }
  }

 private:
  std::vector<PrintPage>& pages_;
  double budget_ = 0;
  double drawn_ = 0;
};

}  // namespace

double sheetWidth(Paper paper) {
  return paper == Paper::A4 ? geometry::industry("A4_WIDTH") : geometry::page("SHEET_WIDTH");
}

double sheetHeight(Paper paper) {
  return paper == Paper::A4 ? geometry::industry("A4_HEIGHT") : geometry::page("SHEET_HEIGHT");
}

std::vector<PrintPage> paginate(const std::vector<PrintParagraph>& paragraphs, const PrintOptions& options) {
  return options.industry ? paginateIndustry(paragraphs, options) : paginateForPrint(paragraphs, options.paper);
}

std::vector<PrintPage> paginateForPrint(const std::vector<PrintParagraph>& paragraphs, Paper paper) {
  std::vector<Measured> measured = measure(paragraphs);  // each line's text moves on to its page
  // The taller sheet keeps the margins and adds whole lines to the body and the budget.
  const double extraLines = std::floor((sheetHeight(paper) - geometry::page("SHEET_HEIGHT")) / geometry::page("LINE_PITCH"));
  const double budget = geometry::kLinesPerPage + extraLines;
  const double body = static_cast<double>(geometry::bodyLines()) + extraLines;

  std::vector<PrintPage> pages;
  PageBuilder builder(pages);
  for (std::size_t i = 0; i < measured.size(); i++) {
    Measured& m = measured[i];
    if (paragraphs[i].startsNewPage) builder.newPage();

    double needed = m.height;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.keep) && i + k < measured.size(); k++) {
      needed += measured[i + k].height;
    }
    if (!builder.pageIsEmpty()) {
      const bool overBudget = builder.budgetUsed() + needed > budget;
      const bool belowBody = builder.drawn() + m.spacing + static_cast<double>(m.lines.size()) > body;
      if (overBudget || belowBody) builder.newPage();
    }

    // Taller than the body (only possible for the first paragraph on a page): fill whole pages with it.
    std::size_t from = 0;
    const std::size_t perPage = static_cast<std::size_t>(body);
    while (m.lines.size() - from > perPage) {
      builder.place(paragraphs[i], static_cast<int>(i), m, from, from + perPage);
      builder.newPage();
      from += perPage;
    }
    builder.place(paragraphs[i], static_cast<int>(i), m, from, m.lines.size());
  }
  if (!pages.empty() && pages.back().lines.empty()) pages.pop_back();
  return pages;
}

}  // namespace varlune::interchange
