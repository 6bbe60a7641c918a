#include "engine/interchange/fountain/FountainSource.hpp"

#include "engine/common/Text.hpp"
#include "engine/interchange/fountain/MarkedText.hpp"

#include <cstddef>

namespace varlune::interchange::fountain {
namespace {

// Empty lines inside a note are written as lines of white space; the note keeps them as empty lines.
std::string noteContent(std::string_view raw) {
  std::string out;
  for (const std::string& line : text::split(unescaped(raw), '\n')) {
    if (!out.empty() || !line.empty()) out += (out.empty() ? "" : "\n") + text::trim(line);
  }
  return text::trim(out);
}

class SourceReader {
 public:
  explicit SourceReader(std::string_view text) : s_(text) {}

  FountainSource read() {
    for (std::size_t i = 0; i < s_.size();) {
      const char c = s_[i];
      if (c == '\\' && i + 1 < s_.size() && s_[i + 1] != '\n' && s_[i + 1] != '\r') {
        current_.text += s_.substr(i, 2);
        i += 2;
      } else if (c == '\n' || c == '\r') {
        endLine();
        i += (c == '\r' && i + 1 < s_.size() && s_[i + 1] == '\n') ? 2 : 1;
      } else if (s_.compare(i, 2, "/*") == 0 && i >= boneyardOpenFailsFrom_) {
        i = boneyardAt(i);
      } else if (s_.compare(i, 2, "[[") == 0 && i >= noteOpenFailsBefore_) {
        i = noteAt(i);
      } else {
        current_.text += c;
        i++;
      }
    }
    endLine();
    flushPendingNotes();
    return std::move(out_);
  }

 private:
  // The position of the closing mark's first character, scanning escapes from `from`; npos when there is none
  // before `stop` (a position at which the scan ends), which `stoppedAt` then holds.
  std::size_t findClose(std::size_t from, std::string_view close, bool stopAtEmptyLine, std::size_t& stoppedAt) const {
    for (std::size_t i = from; i < s_.size(); i++) {
      if (s_[i] == '\\') {
        i++;
        continue;
      }
      if (s_.compare(i, close.size(), close) == 0) return i;
      if (stopAtEmptyLine && s_[i] == '\n') {
        std::size_t k = i + 1;
        while (k < s_.size() && s_[k] == '\r') k++;
        if (k >= s_.size() || s_[k] == '\n') {
          stoppedAt = i;
          return std::string_view::npos;
        }
      }
    }
    stoppedAt = s_.size();
    return std::string_view::npos;
  }

  std::size_t boneyardAt(std::size_t open) {
    std::size_t stopped = 0;
    const std::size_t close = findClose(open + 2, "*/", false, stopped);
    if (close == std::string_view::npos) {
      // No later opening can find a close either: they are all plain text.
      boneyardOpenFailsFrom_ = std::string_view::npos;
      current_.text += "/*";
      return open + 2;
    }
    out_.boneyard.push_back(text::trim(s_.substr(open + 2, close - open - 2)));
    current_.hadContent = true;
    return close + 2;
  }

  std::size_t noteAt(std::size_t open) {
    std::size_t stopped = 0;
    const std::size_t close = findClose(open + 2, "]]", true, stopped);
    if (close == std::string_view::npos) {
      // Every opening before the place where this scan stopped would stop there too.
      noteOpenFailsBefore_ = stopped;
      current_.text += "[[";
      return open + 2;
    }
    const std::string content = noteContent(s_.substr(open + 2, close - open - 2));
    if (!content.empty()) current_.notes.push_back(content);
    current_.hadContent = true;
    return close + 2;
  }

  void endLine() {
    const bool cutAway = current_.hadContent && text::isBlank(current_.text);
    if (cutAway) {
      // A note alone on its line belongs to the element just above it, or else to the next one.
      if (!out_.lines.empty() && !text::isBlank(out_.lines.back().text)) {
        for (std::string& note : current_.notes) out_.lines.back().notes.push_back(std::move(note));
      } else {
        for (std::string& note : current_.notes) pendingNotes_.push_back(std::move(note));
      }
    } else {
      SourceLine line{std::move(current_.text), std::move(current_.notes)};
      if (!text::isBlank(line.text) && !pendingNotes_.empty()) {
        line.notes.insert(line.notes.begin(), pendingNotes_.begin(), pendingNotes_.end());
        pendingNotes_.clear();
      }
      out_.lines.push_back(std::move(line));
    }
    current_ = Building{};
  }

  // Notes after the last line with text go to that line; without any, they stay stray.
  void flushPendingNotes() {
    if (pendingNotes_.empty()) return;
    for (auto line = out_.lines.rbegin(); line != out_.lines.rend(); ++line) {
      if (text::isBlank(line->text)) continue;
      for (std::string& note : pendingNotes_) line->notes.push_back(std::move(note));
      pendingNotes_.clear();
      return;
    }
    out_.strayNotes = std::move(pendingNotes_);
  }

  struct Building {
    std::string text;
    std::vector<std::string> notes;
    bool hadContent = false;  // a note or boneyard was taken out of it
  };

  std::string_view s_;
  FountainSource out_;
  Building current_;
  std::vector<std::string> pendingNotes_;
  std::size_t boneyardOpenFailsFrom_ = 0;
  std::size_t noteOpenFailsBefore_ = 0;
};

}  // namespace

FountainSource readSource(std::string_view text) { return SourceReader(text).read(); }

}  // namespace varlune::interchange::fountain
