#include "engine/interchange/pagination/IndustryPagination.hpp"

#include "engine/common/Text.hpp"
#include "engine/document/Node.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/WordWrap.hpp"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace varlune::interchange {
namespace {

namespace element = document::element;

constexpr std::string_view kMore = "(MORE)";
constexpr std::string_view kContinued = " (CONT'D)";

int spacingBefore(std::string_view type) {
  return static_cast<int>(config::lookup(config::INDUSTRY_SPACING_BEFORE, type).value_or(1.0));
}

int wrapWidth(std::string_view type) {
  return static_cast<int>(config::lookup(config::INDUSTRY_CHARS_PER_LINE, type)
                              .value_or(static_cast<double>(config::PDF_DEFAULT_CHARS_PER_LINE)));
}

bool isSpeech(std::string_view type) { return type == element::DIALOGUE || type == element::PARENTHETICAL; }

// The speaker's name: the cue in capitals without its extensions.
std::string speakerOf(std::string_view cue) {
  std::string name = text::toUpper(text::trim(cue));
  while (!name.empty() && name.back() == ')') {
    const std::size_t open = name.rfind('(');
    if (open == std::string::npos) break;
    name = text::trim(std::string_view(name).substr(0, open));
  }
  return name;
}

bool endsSentence(std::string_view line) {
  std::string_view t = text::trimmed(line);
  while (!t.empty() && (t.back() == '"' || t.back() == '\'' || t.back() == ')')) t.remove_suffix(1);
  if (text::endsWith(t, "\xE2\x80\x9D") || text::endsWith(t, "\xE2\x80\x99")) t.remove_suffix(3);
  if (text::endsWith(t, "--") || text::endsWith(t, "\xE2\x80\xA6") || text::endsWith(t, "\xE2\x80\x94")) return true;
  return !t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?');
}

struct Row {
  std::string text;
  std::string type;
  int format = 0;
  int paragraph = -1;
  bool first = false;
  bool lastOfParagraph = false;
  bool centered = false;
};

std::vector<Row> rowsOf(const PrintParagraph& paragraph, int index, const std::string& text) {
  std::vector<Row> rows;
  std::vector<std::string> lines = wrapWords(text, wrapWidth(paragraph.scriptType));
  const int format = paragraph.textSegments.empty() ? 0 : paragraph.textSegments.front().format;
  for (std::size_t k = 0; k < lines.size(); k++) {
    rows.push_back(Row{std::move(lines[k]), paragraph.scriptType, format, index, k == 0, k + 1 == lines.size(),
                       paragraph.centered});
  }
  return rows;
}

class Paginator {
 public:
  Paginator(const std::vector<PrintParagraph>& paragraphs, const PrintOptions& options)
      : paragraphs_(paragraphs), options_(options), body_(industryBodyLines(options.paper)),
        minimum_(static_cast<int>(geometry::industry("MIN_LINES_AT_SPLIT"))) {}

  std::vector<PrintPage> run() {
    std::string lastSpeaker;
    for (std::size_t i = 0; i < paragraphs_.size();) {
      const PrintParagraph& paragraph = paragraphs_[i];
      if (paragraph.startsNewPage) newPage();
      const std::string_view type = paragraph.scriptType;
      if (type == element::CHARACTER) {
        std::size_t end = i + 1;
        while (end < paragraphs_.size() && isSpeech(paragraphs_[end].scriptType) && !paragraphs_[end].startsNewPage) end++;
        std::string cue = paragraph.fullText;
        const std::string speaker = speakerOf(cue);
        if (options_.continuedAfterAction && !speaker.empty() && speaker == lastSpeaker &&
            text::toUpper(cue).find("CONT") == std::string::npos) {
          cue = text::trim(cue) + std::string(kContinued);
        }
        lastSpeaker = speaker;
        placeSpeech(i, end, cue);
        i = end;
        continue;
      }
      if (type == element::HEADING) lastSpeaker.clear();
      if (type != element::ACTION && type != element::HEADING) lastSpeaker.clear();
      std::vector<Row> rows = rowsOf(paragraph, static_cast<int>(i), paragraph.fullText);
      const int spacing = spacingBefore(type);
      if (type == element::HEADING || type == element::SUBHEADING) {
        const int needed = room(spacing) + static_cast<int>(rows.size()) + startOf(i + 1);
        if (needed > free() && row_ > 0) newPage();
        placeRows(rows, spacing);
      } else if (type == element::ACTION) {
        // A transition never opens a page: when this action fits but the transition after it would not, both move on.
        const int height = room(spacing) + static_cast<int>(rows.size());
        if (row_ > 0 && height <= free() && height + transitionAfter(i + 1) > free()) newPage();
        placeSplittable(rows, spacing);
      } else {
        if (room(spacing) + static_cast<int>(rows.size()) > free() && row_ > 0) newPage();
        placeRows(rows, spacing);
      }
      i++;
    }
    if (!pages_.empty() && pages_.back().lines.empty()) pages_.pop_back();
    return std::move(pages_);
  }

 private:
  int free() const { return body_ - row_; }
  // The spacing a paragraph takes here: none at the top of a page.
  int room(int spacing) const { return row_ == 0 ? 0 : spacing; }

  // The rows that must follow a heading on its page: two lines of what comes next, or a cue with its speech's first
  // lines.
  int startOf(std::size_t next) const {
    if (next >= paragraphs_.size() || paragraphs_[next].startsNewPage) return 0;
    const PrintParagraph& paragraph = paragraphs_[next];
    const int spacing = spacingBefore(paragraph.scriptType);
    const int lines = static_cast<int>(wrapWords(paragraph.fullText, wrapWidth(paragraph.scriptType)).size());
    if (paragraph.scriptType != element::CHARACTER) return spacing + std::min(lines, minimum_);
    int speech = 0;
    for (std::size_t k = next + 1; k < paragraphs_.size() && isSpeech(paragraphs_[k].scriptType) && speech < minimum_; k++) {
      speech += static_cast<int>(wrapWords(paragraphs_[k].fullText, wrapWidth(paragraphs_[k].scriptType)).size());
    }
    return spacing + lines + std::min(speech, minimum_);
  }

  // The rows a transition right after a paragraph takes with its spacing, or 0 when none follows.
  int transitionAfter(std::size_t next) const {
    if (next >= paragraphs_.size() || paragraphs_[next].startsNewPage) return 0;
    const PrintParagraph& paragraph = paragraphs_[next];
    if (paragraph.scriptType != element::TRANSITION) return 0;
    return spacingBefore(paragraph.scriptType) +
           static_cast<int>(wrapWords(paragraph.fullText, wrapWidth(paragraph.scriptType)).size());
  }

  void newPage() {
    if (!pages_.empty() && pages_.back().lines.empty()) return;
    pages_.push_back(PrintPage{static_cast<int>(pages_.size()) + 1, {}});
    row_ = 0;
  }

  void put(Row row) {
    if (pages_.empty()) newPage();
    if (row_ >= body_) newPage();
    const double baseline = geometry::page("FIRST_BASELINE") + row_ * geometry::page("LINE_PITCH");
    pages_.back().lines.push_back(
        PrintLine{std::move(row.text), std::move(row.type), row.format, row.first, baseline, row.paragraph, row.centered});
    row_++;
  }

  void placeRows(std::vector<Row>& rows, int spacing) {
    if (pages_.empty()) newPage();
    row_ += room(spacing);
    for (Row& row : rows) put(std::move(row));
  }

  // Action: whole, or split at a sentence's end with enough lines on both sides, or whole on the next page.
  void placeSplittable(std::vector<Row>& rows, int spacing) {
    const int total = static_cast<int>(rows.size());
    if (room(spacing) + total <= free() || row_ == 0) {
      placeRows(rows, spacing);
      return;
    }
    const int fitting = free() - room(spacing);
    int split = 0;
    for (int k = std::min(fitting, total - minimum_); k >= minimum_; k--) {
      if (endsSentence(rows[static_cast<std::size_t>(k - 1)].text)) {
        split = k;
        break;
      }
    }
    if (split == 0) {
      newPage();
      placeRows(rows, spacing);
      return;
    }
    row_ += room(spacing);
    for (int k = 0; k < split; k++) put(std::move(rows[static_cast<std::size_t>(k)]));
    newPage();
    for (int k = split; k < total; k++) put(std::move(rows[static_cast<std::size_t>(k)]));
  }

  // A cue and its speech, paragraphs [cueIndex + 1, end).
  void placeSpeech(std::size_t cueIndex, std::size_t end, const std::string& cue) {
    const PrintParagraph& cueParagraph = paragraphs_[cueIndex];
    std::vector<Row> cueRows = rowsOf(cueParagraph, static_cast<int>(cueIndex), cue);
    std::vector<Row> speech;
    for (std::size_t k = cueIndex + 1; k < end; k++) {
      for (Row& row : rowsOf(paragraphs_[k], static_cast<int>(k), paragraphs_[k].fullText)) speech.push_back(std::move(row));
    }
    const int spacing = spacingBefore(element::CHARACTER);
    if (pages_.empty()) newPage();
    std::size_t from = 0;  // the first speech row not yet placed
    bool continued = false;
    while (true) {
      const int cueHeight = static_cast<int>(cueRows.size());
      const int rest = static_cast<int>(speech.size() - from);
      if (room(spacing) + cueHeight + rest <= free()) break;
      // Rows of speech that fit with the cue and a (MORE) line.
      const int fitting = free() - room(spacing) - cueHeight - 1;
      int split = 0;
      for (int k = std::min(fitting, rest - minimum_); k >= minimum_; k--) {
        const Row& last = speech[from + static_cast<std::size_t>(k) - 1];
        if (last.type == element::DIALOGUE && (last.lastOfParagraph || endsSentence(last.text))) {
          split = k;
          break;
        }
      }
      if (split == 0 && row_ == 0) {
        if (fitting < 1 || rest < 2) break;  // nothing to split: the rows flow on from page to page
        split = std::min(fitting, rest - 1);   // taller than a page
      }
      if (split == 0) {
        newPage();
        continue;
      }
      placeCue(cueRows, spacing, continued);
      for (int k = 0; k < split; k++) put(speech[from + static_cast<std::size_t>(k)]);
      put(Row{std::string(kMore), std::string(element::CHARACTER), 0, -1, false, false});
      newPage();
      from += static_cast<std::size_t>(split);
      continued = true;
    }
    placeCue(cueRows, spacing, continued);
    for (std::size_t k = from; k < speech.size(); k++) put(speech[k]);
  }

  void placeCue(const std::vector<Row>& cueRows, int spacing, bool continued) {
    row_ += room(spacing);
    if (!continued) {
      for (const Row& row : cueRows) put(row);
      return;
    }
    std::string name;
    for (const Row& row : cueRows) name += (name.empty() ? "" : " ") + row.text;
    if (text::toUpper(name).find("CONT'D") == std::string::npos) name += kContinued;
    put(Row{name, std::string(element::CHARACTER), cueRows.empty() ? 0 : cueRows.front().format, -1, false, false});
  }

  const std::vector<PrintParagraph>& paragraphs_;
  PrintOptions options_;
  int body_;
  int minimum_;
  std::vector<PrintPage> pages_;
  int row_ = 0;
};

}  // namespace

int industryBodyLines(Paper paper) {
  const double body = sheetHeight(paper) - geometry::industry("TOP_MARGIN") - geometry::industry("BOTTOM_MARGIN");
  return static_cast<int>(std::floor(body / geometry::page("LINE_PITCH") + 1e-9));
}

std::vector<PrintPage> paginateIndustry(const std::vector<PrintParagraph>& paragraphs, const PrintOptions& options) {
  return Paginator(paragraphs, options).run();
}

}  // namespace varlune::interchange
