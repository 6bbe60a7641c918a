#include "engine/interchange/pagination/IndustryPagination.hpp"

#include "engine/common/Text.hpp"
#include "engine/document/Node.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/WordWrap.hpp"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

namespace varlune::interchange {
namespace {

namespace element = document::element;

constexpr std::string_view kMore = "(MORE)";
constexpr std::string_view kContinued = " (CONT'D)";

// Pages are counted in whole lines, so the cast drops any fraction; a type missing from the table
// gets one blank line.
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
  // Endings come off from the right, one pair of brackets a turn: "Anna (V.O.) (CONT'D)" gives
  // "ANNA (V.O.)", then "ANNA". A cue of brackets alone gives an empty name, which the caller does
  // not match with anyone.
  std::string name = text::toUpper(text::trim(cue));
  while (!name.empty() && name.back() == ')') {
    const std::size_t open = name.rfind('(');
    if (open == std::string::npos) break;
    name = text::trim(std::string_view(name).substr(0, open));
  }
  return name;
}

// Closing marks are peeled off first, so a line ending in Stop!") is judged by its exclamation
// mark. Dashes and an ellipsis count as ends too.
bool endsSentence(std::string_view line) {
  std::string_view t = text::trimmed(line);
  while (!t.empty() && (t.back() == '"' || t.back() == '\'' || t.back() == ')')) t.remove_suffix(1);
  // The curly quotes take three bytes each in UTF-8, so they are compared as strings and removed
  // whole.
  if (text::endsWith(t, "\xE2\x80\x9D") || text::endsWith(t, "\xE2\x80\x99")) t.remove_suffix(3);
  if (text::endsWith(t, "--") || text::endsWith(t, "\xE2\x80\xA6") || text::endsWith(t, "\xE2\x80\x94")) return true;
  return !t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?');
}

// Where a paragraph may be cut between two pages: after the end of a sentence, or, with anyWord, after any word.
// Each cut is the length of the text before it.
std::vector<std::size_t> cutsOf(std::string_view text, bool anyWord) {
  std::vector<std::size_t> cuts;
  for (std::size_t k = 1; k < text.size(); k++) {
    const bool gap = text[k] == ' ' || text[k] == '\n';
    if (!gap || text[k - 1] == ' ' || text[k - 1] == '\n') continue;
    if (anyWord || endsSentence(text.substr(0, k))) cuts.push_back(k);
  }
  return cuts;
}

int dualWrapWidth(std::string_view type) {
  return static_cast<int>(config::lookup(config::INDUSTRY_DUAL_CHARS_PER_LINE, type).value_or(wrapWidth(type)));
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

// The rows of a paragraph's text (or of a part of it: continues marks the part after a cut, whose first row does not
// open the paragraph), wrapped to the given width (the element's own when 0).
std::vector<Row> rowsOf(const PrintParagraph& paragraph, int index, std::string_view text, bool continues = false,
                        int width = 0) {
  std::vector<Row> rows;
  std::vector<std::string> lines = wrapWords(text, width > 0 ? width : wrapWidth(paragraph.scriptType));
  const int format = paragraph.textSegments.empty() ? 0 : paragraph.textSegments.front().format;
  for (std::size_t k = 0; k < lines.size(); k++) {
    rows.push_back(Row{std::move(lines[k]), paragraph.scriptType, format, index, k == 0 && !continues,
                       k + 1 == lines.size(), paragraph.centered});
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
        std::size_t pairEnd = end;
        if (end < paragraphs_.size() && paragraphs_[end].beside && !paragraphs_[end].startsNewPage) {
          pairEnd = end + 1;
          while (pairEnd < paragraphs_.size() && isSpeech(paragraphs_[pairEnd].scriptType) &&
                 !paragraphs_[pairEnd].startsNewPage) {
            pairEnd++;
          }
        }
        if (pairEnd > end && placeSideBySide(i, end, pairEnd, cue)) {
          lastSpeaker.clear();
          i = pairEnd;
          continue;
        }
        if (row_ > 0) {
          // As after action: a transition never opens a page, so a speech that fits without it moves on with it.
          int height = room(spacingBefore(element::CHARACTER));
          for (std::size_t k = i; k < end; k++) {
            height += static_cast<int>(wrapWords(k == i ? cue : paragraphs_[k].fullText,
                                                 wrapWidth(paragraphs_[k].scriptType)).size());
          }
          if (height <= free() && height + transitionAfter(end) > free()) newPage();
        }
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
        placeSplittable(i, rows, spacing);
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
    if (paragraph.scriptType != element::CHARACTER) return spacing + firstPart(lines);
    int speech = 0;
    for (std::size_t k = next + 1;
         k < paragraphs_.size() && isSpeech(paragraphs_[k].scriptType) && speech < 2 * minimum_; k++) {
      speech += static_cast<int>(wrapWords(paragraphs_[k].fullText, wrapWidth(paragraphs_[k].scriptType)).size());
    }
    return spacing + lines + firstPart(speech);
  }

  // The rows that must stay with what stands before a text of the given height: the whole text when it is too short
  // to be cut with enough rows on both sides, else the rows a cut leaves at least.
  int firstPart(int lines) const { return lines < 2 * minimum_ ? lines : minimum_; }

  // The rows a transition right after a paragraph takes with its spacing, or 0 when none follows.
  int transitionAfter(std::size_t next) const {
    if (next >= paragraphs_.size() || paragraphs_[next].startsNewPage) return 0;
    const PrintParagraph& paragraph = paragraphs_[next];
    if (paragraph.scriptType != element::TRANSITION) return 0;
    return spacingBefore(paragraph.scriptType) +
           static_cast<int>(wrapWords(paragraph.fullText, wrapWidth(paragraph.scriptType)).size());
  }

  void newPage() {
    // An empty page is reused, so a manual break right after an automatic one leaves no blank
    // sheet.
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

  void putAt(Row row, int at, int column) {
    const double baseline = geometry::page("FIRST_BASELINE") + at * geometry::page("LINE_PITCH");
    PrintLine line{std::move(row.text), std::move(row.type), row.format, row.first, baseline, row.paragraph, false};
    line.column = column;
    pages_.back().lines.push_back(std::move(line));
  }

  // Two speeches side by side (the cue at cueIndex with its speech up to second, the cue at second with its speech up
  // to end), each in its own column: the pair is as tall as its taller side and is never cut; it moves on whole.
  // False when the pair is taller than a page: then the speeches are set one below the other.
  bool placeSideBySide(std::size_t cueIndex, std::size_t second, std::size_t end, const std::string& cue) {
    std::vector<Row> sides[2];
    for (std::size_t k = cueIndex; k < end; k++) {
      const PrintParagraph& paragraph = paragraphs_[k];
      const std::string_view text = k == cueIndex ? std::string_view(cue) : std::string_view(paragraph.fullText);
      for (Row& row : rowsOf(paragraph, static_cast<int>(k), text, false, dualWrapWidth(paragraph.scriptType))) {
        sides[k < second ? 0 : 1].push_back(std::move(row));
      }
    }
    const int height = static_cast<int>(std::max(sides[0].size(), sides[1].size()));
    if (height > body_) return false;
    if (pages_.empty()) newPage();
    const int spacing = spacingBefore(element::CHARACTER);
    if (room(spacing) + height > free() && row_ > 0) newPage();
    row_ += room(spacing);
    for (int column = 0; column < 2; column++) {
      int at = row_;
      for (Row& row : sides[column]) putAt(std::move(row), at++, column + 1);
    }
    row_ += height;
    return true;
  }

  void placeRows(std::vector<Row>& rows, int spacing) {
    if (pages_.empty()) newPage();
    row_ += room(spacing);
    for (Row& row : rows) put(std::move(row));
  }

  // Action: whole, or cut after the last sentence that fits with enough lines on both sides (each part wrapped on
  // its own, so a sentence may end inside a line), or whole on the next page.
  void placeSplittable(std::size_t index, std::vector<Row>& rows, int spacing) {
    const int total = static_cast<int>(rows.size());
    if (room(spacing) + total <= free() || row_ == 0) {
      placeRows(rows, spacing);
      return;
    }
    const PrintParagraph& paragraph = paragraphs_[index];
    const std::string_view text = text::trimmed(paragraph.fullText);
    const int fitting = free() - room(spacing);
    std::vector<Row> head;
    std::vector<Row> tail;
    for (const std::size_t cut : cutsOf(text, false)) {
      std::vector<Row> before = rowsOf(paragraph, static_cast<int>(index), text.substr(0, cut));
      if (static_cast<int>(before.size()) > fitting) break;
      std::vector<Row> after = rowsOf(paragraph, static_cast<int>(index), text::trimmed(text.substr(cut)), true);
      if (static_cast<int>(before.size()) >= minimum_ && static_cast<int>(after.size()) >= minimum_) {
        head = std::move(before);
        tail = std::move(after);
      }
    }
    if (head.empty()) {
      newPage();
      placeRows(rows, spacing);
      return;
    }
    head.back().lastOfParagraph = false;
    row_ += room(spacing);
    for (Row& row : head) put(std::move(row));
    newPage();
    for (Row& row : tail) put(std::move(row));
  }

  // A part of a speech still to be placed: a paragraph's text, or what follows a cut in it.
  struct Piece {
    std::size_t paragraph;
    std::string text;
    bool continues = false;
  };

  std::vector<Row> rowsOfPiece(const Piece& piece) const {
    return rowsOf(paragraphs_[piece.paragraph], static_cast<int>(piece.paragraph), piece.text,
                               piece.continues);
  }

  // Where to cut the pieces so that the first part fills at most `room` rows: the piece and the length of its text
  // before the cut (its whole text: the cut falls after it). Cuts fall in dialogue only, at a sentence's end or, with
  // anyWord, after any word; each side keeps `least` rows. Empty when no cut fits.
  std::optional<std::pair<std::size_t, std::size_t>> speechCut(const std::vector<Piece>& pieces, int total, int room,
                                                               int least, bool anyWord) const {
    std::optional<std::pair<std::size_t, std::size_t>> best;
    int before = 0;
    for (std::size_t j = 0; j < pieces.size() && before <= room; j++) {
      const Piece& piece = pieces[j];
      const int height = static_cast<int>(rowsOfPiece(piece).size());
      if (paragraphs_[piece.paragraph].scriptType == element::DIALOGUE) {
        std::vector<std::size_t> cuts = cutsOf(piece.text, anyWord);
        if (j + 1 < pieces.size()) cuts.push_back(piece.text.size());
        for (const std::size_t cut : cuts) {
          const Piece part{piece.paragraph, piece.text.substr(0, cut)};
          const int head = before + static_cast<int>(rowsOfPiece(part).size());
          if (head > room) break;
          const std::string rest(text::trimmed(std::string_view(piece.text).substr(cut)));
          const Piece after{piece.paragraph, rest, true};
          const int tail = total - before - height + (rest.empty() ? 0 : static_cast<int>(rowsOfPiece(after).size()));
          if (head >= least && tail >= least) best = std::make_pair(j, cut);
        }
      }
      before += height;
    }
    return best;
  }

  // A cue and its speech, paragraphs [cueIndex + 1, end).
  void placeSpeech(std::size_t cueIndex, std::size_t end, const std::string& cue) {
    const PrintParagraph& cueParagraph = paragraphs_[cueIndex];
    std::vector<Row> cueRows = rowsOf(cueParagraph, static_cast<int>(cueIndex), cue);
    std::vector<Piece> pieces;
    for (std::size_t k = cueIndex + 1; k < end; k++) {
      pieces.push_back(Piece{k, std::string(text::trimmed(paragraphs_[k].fullText))});
    }
    const int spacing = spacingBefore(element::CHARACTER);
    if (pages_.empty()) newPage();
    bool continued = false;
    while (true) {
      const int cueHeight = static_cast<int>(cueRows.size());
      int rest = 0;
      for (const Piece& piece : pieces) rest += static_cast<int>(rowsOfPiece(piece).size());
      if (room(spacing) + cueHeight + rest <= free()) break;
      // Rows of speech that fit with the cue and a (MORE) line.
      const int fitting = free() - room(spacing) - cueHeight - 1;
      auto cut = speechCut(pieces, rest, fitting, minimum_, false);
      if (!cut && row_ == 0) {
        // Taller than a page: cut after any word that fits, else let the rows flow on from page to page.
        cut = speechCut(pieces, rest, fitting, 1, true);
        if (!cut) break;
      }
      if (!cut) {
        newPage();
        continue;
      }
      const auto [piece, length] = *cut;
      placeCue(cueRows, spacing, continued);
      for (std::size_t j = 0; j < piece; j++) {
        for (Row& row : rowsOfPiece(pieces[j])) put(std::move(row));
      }
      const Piece& divided = pieces[piece];
      std::vector<Row> head = rowsOfPiece(Piece{divided.paragraph, divided.text.substr(0, length), divided.continues});
      const std::string remainder(text::trimmed(std::string_view(divided.text).substr(length)));
      if (!remainder.empty()) head.back().lastOfParagraph = false;
      for (Row& row : head) put(std::move(row));
      put(Row{std::string(kMore), std::string(element::CHARACTER), 0, -1, false, false});
      newPage();
      std::vector<Piece> left;
      if (!remainder.empty()) left.push_back(Piece{divided.paragraph, remainder, true});
      for (std::size_t j = piece + 1; j < pieces.size(); j++) left.push_back(std::move(pieces[j]));
      pieces = std::move(left);
      continued = true;
    }
    placeCue(cueRows, spacing, continued);
    for (const Piece& piece : pieces) {
      for (Row& row : rowsOfPiece(piece)) put(std::move(row));
    }
  }

  void placeCue(const std::vector<Row>& cueRows, int spacing, bool continued) {
    row_ += room(spacing);
    if (!continued) {
      // Rows are copied, because a later part of the speech builds its repeated cue from them.
      for (const Row& row : cueRows) put(row);
      return;
    }
    std::string name;
    // A wrapped cue is joined back into one row when repeated; an ending it already has is not
    // doubled.
    for (const Row& row : cueRows) name += (name.empty() ? "" : " ") + row.text;
    if (text::toUpper(name).find("CONT'D") == std::string::npos) name += kContinued;
    put(Row{name, std::string(element::CHARACTER), cueRows.empty() ? 0 : cueRows.front().format, -1, false, false});
  }

  const std::vector<PrintParagraph>& paragraphs_;
  PrintOptions options_;
  int body_;
  int minimum_;
  std::vector<PrintPage> pages_;
  // Lines used on the current page, blank ones included; also the index of the next row.
  int row_ = 0;
};

}  // namespace

int industryBodyLines(Paper paper) {
  const double body = sheetHeight(paper) - geometry::industry("TOP_MARGIN") - geometry::industry("BOTTOM_MARGIN");
  // The small addition keeps a quotient that rounding left just under a whole number, such as
  // 53.9999999999, from losing a line.
  return static_cast<int>(std::floor(body / geometry::page("LINE_PITCH") + 1e-9));
}

std::vector<PrintPage> paginateIndustry(const std::vector<PrintParagraph>& paragraphs, const PrintOptions& options) {
  return Paginator(paragraphs, options).run();
}

}  // namespace varlune::interchange
