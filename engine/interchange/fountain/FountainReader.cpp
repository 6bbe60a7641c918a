/*
 * Turns Fountain text into a document, an optional title page, a list of notes and a report of
 * what was left out. readFountainScript cleans the bytes and hands them to a Reader, whose
 * constructor prepares the lines; read() then takes the title block and passes each group of lines
 * between blank ones to readElement. That picks a handler by the opening of the line, and
 * paragraphs end in finish(), which attaches notes. Notes without text to mark wait in
 * pendingNotes_ for a later paragraph, and settleStrayNotes deals with the rest once all elements
 * are read.
 */
#include "engine/interchange/fountain/FountainReader.hpp"

#include "engine/common/Text.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/Outline.hpp"
#include "engine/interchange/ParagraphMarks.hpp"
#include "engine/interchange/fountain/FountainLines.hpp"
#include "engine/interchange/fountain/FountainSource.hpp"
#include "engine/interchange/fountain/FountainSyntax.hpp"
#include "engine/interchange/fountain/MarkedText.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace varlune::interchange::fountain {
namespace {

namespace element = document::element;

constexpr std::size_t kReportedExcerpt = 60;  // code points of a left-out passage quoted in the report
constexpr int kDeepestOutlineLevel = 3;

// Keeps the start of the line in place, because action text keeps its indentation.
std::string_view rightTrimmed(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) end--;
  const std::string_view kept = line.substr(0, end);
  // Other white space (no-break spaces, ...) at the end goes too, as everywhere else in the reader.
  const std::string_view all = text::trimmed(kept);
  // Relies on text::trimmed returning a view into its argument: the offset of that view plus its
  // length is the new end. For two spaces, "Hi" and a no-break space this is 2 + 2, so the first
  // four bytes stay. An empty view is returned as it is, since its pointer need not lie inside the
  // line.
  return all.empty() ? all : kept.substr(0, static_cast<std::size_t>(all.data() - kept.data()) + all.size());
}

std::string excerpt(std::string_view passage) {
  std::string flat = text::trim(passage);
  // Line feeds become spaces so that a quoted passage takes one line in the report.
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  const std::string_view first = text::firstCodePoints(flat, kReportedExcerpt);
  // Both sizes are in bytes, so the dots appear exactly when the cut removed something.
  return first.size() < flat.size() ? std::string(first) + "..." : flat;
}

// The views and the notes pointer refer to data behind source_, whose lines must therefore stay in
// place while these records are used.
struct Line {
  std::string_view text;  // right-trimmed; white space at its start kept
  std::string_view trimmed;
  const std::vector<std::string>* notes = nullptr;
  bool keptEmpty = false;  // a line of two or more spaces inside an element: an empty line of that element
};

// A first character has nothing before it that could escape it, and an escaped mark such as "\~"
// begins with the backslash, so comparing one character is enough.
bool startsWithUnescaped(std::string_view trimmed, char c) { return !trimmed.empty() && trimmed.front() == c; }

bool isParenthetical(std::string_view trimmed) {
  return trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')' &&
         isUnescapedAt(trimmed, trimmed.size() - 1);
}

// "INT. HOUSE - DAY #12A#": the scene number at the end, when there is one.
std::optional<std::string> sceneNumberOf(std::string_view& heading) {
  // The shortest match is "#1#", three characters.
  if (heading.size() < 3 || heading.back() != '#' || !isUnescapedAt(heading, heading.size() - 1)) return std::nullopt;
  // The search starts one before the closing mark, so that it cannot find that mark itself.
  const std::size_t open = heading.rfind('#', heading.size() - 2);
  if (open == std::string_view::npos || !isUnescapedAt(heading, open)) return std::nullopt;
  const std::string_view number = heading.substr(open + 1, heading.size() - open - 2);
  if (number.empty()) return std::nullopt;
  for (const char c : number) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
  }
  std::string found(number);
  // Reached on a full match alone: "INT. HOUSE #12A#" leaves "INT. HOUSE" in the caller's view and
  // returns "12A". On every earlier return the heading is unchanged.
  heading = text::trimmed(heading.substr(0, open));
  return found;
}

// Holds the state of a single read. read() moves the results out of the members, so it can be
// called once per object.
class Reader {
 public:
  explicit Reader(std::string_view text) : source_(readSource(text)) {
    lines_.reserve(source_.lines.size());
    for (const SourceLine& line : source_.lines) {
      const std::string_view kept = rightTrimmed(line.text);
      lines_.push_back(Line{kept, text::trimmed(kept), &line.notes, false});
    }
    // A line of two or more spaces between two lines of text keeps the element together.
    for (std::size_t i = 1; i + 1 < lines_.size(); i++) {
      // The length comes from the source line, since the trimmed one is empty by now. The loop
      // bounds leave out the first and last lines, which lack a neighbour on one side.
      if (!lines_[i].trimmed.empty() || source_.lines[i].text.size() < 2) continue;
      if (!lines_[i - 1].trimmed.empty() || lines_[i - 1].keptEmpty) {
        if (!lines_[i + 1].trimmed.empty()) lines_[i].keptEmpty = true;
      }
    }
    document_.blocks.reserve(lines_.size() / 2 + 1);
  }

  FountainImport read() {
    std::size_t i = 0;
    while (i < lines_.size() && isBlank(i)) i++;
    // A title block is looked for at the first non-blank line and nowhere else.
    if (i < lines_.size() && openingOf(lines_[i].trimmed, false, true) == Opening::TitleKey) i = readTitleBlock(i);
    while (i < lines_.size()) {
      if (isBlank(i)) {
        i++;
        continue;
      }
      std::size_t end = i;
      while (end < lines_.size() && !isBlank(end)) end++;
      readElement(i, end);
      i = end;
    }
    // Has to run before the count below, because it can still add to notes_ and to the report.
    settleStrayNotes();
    for (const std::string& passage : source_.boneyard) {
      if (!passage.empty()) report_.push_back("Boneyard left out: \"" + excerpt(passage) + "\"");
    }
    if (!notes_.empty()) {
      // The number of notes is known last but is meant to be read first, hence the insertion at
      // the front.
      report_.insert(report_.begin(), notes_.size() == 1 ? std::string("1 note kept as a note")
                                                         : std::to_string(notes_.size()) + " notes kept as notes");
    }
    return FountainImport{std::move(document_), std::move(titlePage_), std::move(notes_), std::move(report_)};
  }

 private:
  // A kept empty line does not count as blank, which is what holds its element together in read().
  bool isBlank(std::size_t i) const { return lines_[i].trimmed.empty() && !lines_[i].keptEmpty; }

  // --- Title block ---

  std::size_t readTitleBlock(std::size_t i) {
    TitlePage page;
    std::string* field = nullptr;
    std::string leftOut;
    std::string_view separator;
    const auto finishLeftOut = [&] {
      if (!leftOut.empty()) report_.push_back("Title page entry left out: " + leftOut);
      leftOut.clear();
    };
    // Any empty line ends the title block, a kept one included, unlike in elements. readElement
    // skips that kept line when it comes first.
    for (; i < lines_.size() && !lines_[i].trimmed.empty(); i++) {
      const Line& line = lines_[i];
      for (const std::string& note : *line.notes) pendingNotes_.push_back(note);
      std::string key;
      std::string value;
      const bool indented = line.text.front() == ' ' || line.text.front() == '\t';
      // Tested before the key tests, so an indented "Phone: 1" below a contact entry goes on with
      // that entry instead of opening a new one.
      if (indented && field != nullptr) {
        if (!field->empty()) *field += separator;
        *field += plainMarkedText(line.trimmed);
        continue;
      }
      if (isTitleKeyLine(line.trimmed, &key, &value)) {
        finishLeftOut();
        field = fieldFor(page, key, separator);
        // The field is already filled when two entries share it: "author" with A and then
        // "authors" with B gives "A, B". Contact entries are put on separate lines.
        if (!field->empty()) *field += key == "contact" ? "\n" : ", ";
        *field += plainMarkedText(value);
        continue;
      }
      if (isKeyLine(line.trimmed) && !indented) {
        finishLeftOut();
        // Without this reset, the lines that follow an unknown key would be added to the field
        // before it.
        field = nullptr;
        leftOut = std::string(line.trimmed);
        continue;
      }
      // A line that goes on with the value above (indented, as the syntax writes it, or not).
      if (field == nullptr) {
        leftOut += (leftOut.empty() ? "" : " ") + std::string(line.trimmed);
        continue;
      }
      if (!field->empty()) *field += separator;
      *field += plainMarkedText(line.trimmed);
    }
    finishLeftOut();
    // Set even if every entry was left out, so an empty optional means that there was no title
    // block.
    titlePage_ = page;
    return i;
  }

  // Never returns null; the pointer refers into the page and is good as long as the page is. The
  // separator is for continuation lines: those of a title are joined with a space, those of
  // contact details keep their line breaks.
  static std::string* fieldFor(TitlePage& page, const std::string& key, std::string_view& separator) {
    separator = " ";
    if (key == "title") return &page.title;
    if (key == "credit") return &page.writtenBy;
    if (key == "author" || key == "authors") return &page.author;
    if (key == "source") return &page.basedOn;
    if (key == "draft date" || key == "date") return &page.draftDate;
    if (key == "copyright") return &page.copyright;
    separator = "\n";
    return &page.contactInfo;
  }

  // --- Elements ---

  // Lines [from, end) without an empty line between them.
  void readElement(std::size_t from, std::size_t end) {
    // Every case below must move k forward, or the loop would not end. Cases that stop early, such
    // as lyrics and centered lines, leave the remaining lines to be judged afresh.
    std::size_t k = from;
    while (k < end) {
      const Line& line = lines_[k];
      if (line.keptEmpty) {
        k++;
        continue;
      }
      const std::string_view t = line.trimmed;
      switch (openingOf(t, k + 1 < end, false)) {
        case Opening::PageBreak:
          // A page break has no text to mark and does not pass through finish(), so its notes wait
          // for the next paragraph with text.
          takeNotes(line);
          document_.blocks.push_back(document::makePageBreak());
          k++;
          break;
        case Opening::Section: {
          // A line of nothing but "#" gives npos here; the limit keeps the substr below within
          // range. All hashes are removed even when the level is capped, so "#####" gives level 3.
          const std::size_t hashes = std::min(t.find_first_not_of('#'), t.size());
          const int level = static_cast<int>(std::min<std::size_t>(hashes, kDeepestOutlineLevel));
          sectionLevel_ = level;
          const std::string title =
              std::string(document::outlineMarker(level)) + text::trim(t.substr(hashes));
          addOutline(level, title, line);
          k++;
          break;
        }
        case Opening::Synopsis:
          // A synopsis sits one level below the latest section: 3 under a section of level 2,
          // still 3 under level 3, and 1 before any section. It does not change the section level
          // itself.
          addOutline(sectionLevel_ == 0 ? 1 : std::min(sectionLevel_ + 1, kDeepestOutlineLevel),
                     text::trim(t.substr(1)), line);
          k++;
          break;
        case Opening::Lyric: k = readLyrics(k, end, element::ACTION); break;
        case Opening::ForcedAction: k = readAction(k, end, true); break;
        case Opening::Heading: {
          std::string_view heading = t.front() == '.' ? text::trimmed(t.substr(1)) : t;
          // The call also cuts the number off the heading, so the report and the paragraph both
          // use the shortened text.
          if (const auto number = sceneNumberOf(heading)) {
            report_.push_back("Scene number " + *number + " left out: " + std::string(heading));
          }
          addOneLine(element::HEADING, heading, line);
          k++;
          break;
        }
        case Opening::Centered: {
          Paragraph paragraph(element::ACTION);
          paragraph.block.format = "center";
          // Centered lines in a row become one paragraph with line breaks between them.
          while (k < end && !lines_[k].keptEmpty && openingOf(lines_[k].trimmed, false, false) == Opening::Centered) {
            const std::string_view centered = lines_[k].trimmed;
            paragraph.addLine(text::trimmed(centered.substr(1, centered.size() - 2)), lines_[k]);
            k++;
          }
          finish(std::move(paragraph));
          break;
        }
        case Opening::Transition:
          addOneLine(element::TRANSITION, t.front() == '>' ? text::trimmed(t.substr(1)) : t, line);
          k++;
          break;
        case Opening::Cue: k = readSpeech(k, end); break;
        case Opening::Action:
        // Past the title block, a line that looks like a title key is kept as action.
        case Opening::TitleKey: k = readAction(k, end, false); break;
      }
    }
  }

  // Collects the lines of one paragraph along with their notes; nothing reaches the document until
  // finish() takes it.
  struct Paragraph {
    document::Block block;
    std::vector<std::string> notes;
    bool hasLine = false;

    explicit Paragraph(std::string_view scriptType) : block(document::makeScriptParagraph(scriptType)) {}

    void addLine(std::string_view content, const Line& line) {
      // Depends on hasLine rather than on existing runs, so an empty line counts too: three added
      // lines give two line breaks, whatever they hold.
      if (hasLine) block.runs.push_back(document::makeLinebreak());
      hasLine = true;
      for (document::Run& run : parseMarkedText(content)) block.runs.push_back(std::move(run));
      for (const std::string& note : *line.notes) notes.push_back(note);
    }
  };

  void addOneLine(std::string_view scriptType, std::string_view content, const Line& line) {
    Paragraph paragraph(scriptType);
    paragraph.addLine(content, line);
    finish(std::move(paragraph));
  }

  void addOutline(int level, std::string_view title, const Line& line) {
    Paragraph paragraph(element::ACTION);
    // Replaces the script paragraph made by the constructor. This must come before addLine, whose
    // runs would otherwise be lost.
    paragraph.block = document::makeOutline(level);
    paragraph.addLine(title, line);
    finish(std::move(paragraph));
  }

  // Takes everything up to the end of the element, so a later line that looks like another kind
  // stays part of the action.
  std::size_t readAction(std::size_t k, std::size_t end, bool forced) {
    Paragraph paragraph(element::ACTION);
    for (std::size_t i = k; i < end; i++) {
      std::string_view content = lines_[i].keptEmpty ? std::string_view() : lines_[i].text;
      // Cuts through the first "!", along with any indentation before it: "  !Bang" becomes
      // "Bang".
      if (i == k && forced) content = content.substr(content.find('!') + 1);
      paragraph.addLine(content, lines_[i]);
    }
    finish(std::move(paragraph));
    return end;
  }

  std::size_t readLyrics(std::size_t k, std::size_t end, std::string_view scriptType) {
    Paragraph paragraph(scriptType);
    while (k < end && !lines_[k].keptEmpty && startsWithUnescaped(lines_[k].trimmed, '~')) {
      paragraph.addLine(text::trimmed(lines_[k].trimmed.substr(1)), lines_[k]);
      k++;
    }
    addMark(paragraph.block, kLyricMark);
    finish(std::move(paragraph));
    return k;
  }

  // A cue and its speech: the rest of the element.
  std::size_t readSpeech(std::size_t k, std::size_t end) {
    std::string_view cue = lines_[k].trimmed;
    if (cue.front() == '@') cue = text::trimmed(cue.substr(1));
    bool dual = false;
    // The empty test guards back(), since removing "@" may leave nothing. "@McAVOY ^" ends up as
    // "McAVOY" with the dual mark.
    if (!cue.empty() && cue.back() == '^' && isUnescapedAt(cue, cue.size() - 1)) {
      dual = true;
      cue = text::trimmed(cue.substr(0, cue.size() - 1));
    }
    Paragraph character(element::CHARACTER);
    character.addLine(cue, lines_[k]);
    if (dual) addMark(character.block, kDualDialogueMark);
    finish(std::move(character));

    Paragraph dialogue(element::DIALOGUE);
    bool open = false;
    // Ends the current stretch of dialogue and starts a fresh one. The open flag prevents an empty
    // dialogue paragraph when a parenthetical directly follows the cue or another parenthetical.
    // "Hi", "(beat)", "Bye" give dialogue, parenthetical, dialogue.
    const auto flush = [&] {
      if (open) finish(std::exchange(dialogue, Paragraph(element::DIALOGUE)));
      open = false;
    };
    for (std::size_t i = k + 1; i < end;) {
      const Line& line = lines_[i];
      if (!line.keptEmpty && isParenthetical(line.trimmed)) {
        flush();
        addOneLine(element::PARENTHETICAL, line.trimmed, line);
        i++;
      } else if (!line.keptEmpty && startsWithUnescaped(line.trimmed, '~')) {
        flush();
        std::size_t next = i;
        while (next < end && !lines_[next].keptEmpty && startsWithUnescaped(lines_[next].trimmed, '~')) next++;
        // The range holds lyric lines alone, so readLyrics uses up all of it and its return value
        // can be ignored.
        readLyrics(i, next, element::DIALOGUE);
        i = next;
      } else {
        open = true;
        dialogue.addLine(line.keptEmpty ? std::string_view() : line.trimmed, line);
        i++;
      }
    }
    flush();
    return end;
  }

  void takeNotes(const Line& line) {
    for (const std::string& note : *line.notes) pendingNotes_.push_back(note);
  }

  // Adds the paragraph; its notes (and any waiting for a paragraph) mark its text, or wait for the next one when
  // it has no text to mark.
  void finish(Paragraph paragraph) {
    document::Block& block = paragraph.block;
    // Waiting notes come from earlier lines, so they go ahead of the paragraph's own.
    std::vector<std::string> notes = std::move(pendingNotes_);
    pendingNotes_.clear();
    for (std::string& note : paragraph.notes) notes.push_back(std::move(note));
    if (!notes.empty()) {
      if (hasText(block)) {
        markWithNote(block, join(notes));
      } else {
        pendingNotes_ = std::move(notes);
      }
    }
    // Comes after the marking, which changes the type of the runs, and before the block is moved
    // away.
    document::syncTextFormat(block);
    document_.blocks.push_back(std::move(block));
  }

  static bool hasText(const document::Block& block) {
    return std::any_of(block.runs.begin(), block.runs.end(),
                       [](const document::Run& run) { return document::isTextRun(run) && !run.text.empty(); });
  }

  static std::string join(const std::vector<std::string>& notes) {
    std::string out;
    for (const std::string& note : notes) out += (out.empty() ? "" : "\n\n") + note;
    return out;
  }

  // Keeps one note per paragraph. The caller must make sure that the block has text; otherwise the
  // note would be listed with no run pointing to it.
  void markWithNote(document::Block& block, std::string content) {
    for (const document::Run& run : block.runs) {
      if (document::isCommentRun(run)) {
        // The paragraph already carries a note: the new text joins it.
        for (ScriptNote& note : notes_) {
          if (note.inlineMarkId == run.commentId) note.content += "\n\n" + content;
        }
        // Happens when settleStrayNotes picks a paragraph that finish() has already marked.
        return;
      }
    }
    ScriptNote note{newCommentId(), std::move(content), std::string(document::DEFAULT_COMMENT_COLOR)};
    // All text runs get the same id, so a paragraph split by formatting still belongs to one note.
    // Line breaks stay as they are.
    for (document::Run& run : block.runs) {
      if (run.type != document::RunType::Text) continue;
      run.type = document::RunType::InlineComment;
      run.commentId = note.inlineMarkId;
      run.color = note.color;
    }
    notes_.push_back(std::move(note));
  }

  // Notes that found no paragraph after them go to the last paragraph with text; without any, they are reported.
  void settleStrayNotes() {
    for (std::string& note : source_.strayNotes) pendingNotes_.push_back(std::move(note));
    if (pendingNotes_.empty()) return;
    // Searches backwards, so page breaks and empty paragraphs at the end of the script are passed
    // over.
    for (auto block = document_.blocks.rbegin(); block != document_.blocks.rend(); ++block) {
      if (!hasText(*block)) continue;
      markWithNote(*block, join(pendingNotes_));
      // finish() synchronized this block before the new mark was set, so it is done again.
      document::syncTextFormat(*block);
      pendingNotes_.clear();
      return;
    }
    for (const std::string& note : pendingNotes_) report_.push_back("Note without a paragraph left out: " + note);
    pendingNotes_.clear();
  }

  FountainSource source_;
  std::vector<Line> lines_;
  document::Document document_;
  std::optional<TitlePage> titlePage_;
  std::vector<ScriptNote> notes_;
  std::vector<std::string> report_;
  // Notes in reading order that have not yet found a paragraph with text.
  std::vector<std::string> pendingNotes_;
  // Level of the latest section, 1 to 3, or 0 before the first one.
  int sectionLevel_ = 0;
};

}  // namespace

FountainImport readFountainScript(std::string_view bytes) {
  // The cleaned text stays in a local until read() returns, so that views into it remain valid.
  const std::string content = text::sanitizeUtf8(bytes);
  return Reader(content).read();
}

// Drops the title page, the notes and the report. Marked runs in the document keep their comment
// ids, though the note contents are gone.
document::Document readFountain(std::string_view text) { return readFountainScript(text).document; }

}  // namespace varlune::interchange::fountain
