#include "engine/interchange/fountain/MarkedText.hpp"

#include "engine/document/NodeFactory.hpp"

#include <array>
#include <cstddef>

namespace varlune::interchange::fountain {
namespace {

// The text with its escapes removed, and for each character whether it was escaped (and so is never a mark).
struct Unescaped {
  std::string text;
  std::vector<char> literal;
  // For each position, the next position holding a mark character ('*' or '_' not escaped), or text.size().
  std::vector<std::size_t> nextStar;
  std::vector<std::size_t> nextUnderscore;

  explicit Unescaped(std::string_view source) {
    text.reserve(source.size());
    literal.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); i++) {
      if (source[i] == '\\' && i + 1 < source.size() && isEscapable(source[i + 1])) {
        text += source[i + 1];
        literal.push_back(1);
        i++;
      } else {
        text += source[i];
        literal.push_back(0);
      }
    }
    nextStar.assign(text.size() + 1, text.size());
    nextUnderscore.assign(text.size() + 1, text.size());
    for (std::size_t i = text.size(); i-- > 0;) {
      nextStar[i] = isMark(i, '*') ? i : nextStar[i + 1];
      nextUnderscore[i] = isMark(i, '_') ? i : nextUnderscore[i + 1];
    }
  }

  bool isMark(std::size_t i, char c) const { return text[i] == c && literal[i] == 0; }
  std::size_t next(char c, std::size_t from) const { return c == '*' ? nextStar[from] : nextUnderscore[from]; }
};

struct Form {
  std::size_t length;
  char mark;
  int bits;
};

// In the order in which they are tried where several start at the same place.
constexpr std::array<Form, 4> kForms{{
    {3, '*', document::format::BOLD | document::format::ITALIC},
    {2, '*', document::format::BOLD},
    {1, '*', document::format::ITALIC},
    {1, '_', document::format::UNDERLINE},
}};

struct Span {
  std::size_t begin = 0, innerBegin = 0, innerEnd = 0, end = 0;
  int bits = 0;
};

class Parser {
 public:
  explicit Parser(std::string_view source) : u_(source) {}

  std::vector<document::Run> parse(int format) {
    parseRange(0, u_.text.size(), format);
    return std::move(runs_);
  }

 private:
  bool marksAt(std::size_t at, const Form& form, std::size_t end) const {
    if (at + form.length > end) return false;
    for (std::size_t k = 0; k < form.length; k++) {
      if (!u_.isMark(at + k, form.mark)) return false;
    }
    return true;
  }

  // The form's span at `at` within [.., end): the marks, one or more characters without the mark, the marks.
  bool matchAt(std::size_t at, std::size_t end, const Form& form, Span& span) const {
    if (!marksAt(at, form, end)) return false;
    const std::size_t inner = at + form.length;
    const std::size_t close = u_.next(form.mark, inner);
    if (close >= end || close == inner || !marksAt(close, form, end)) return false;
    span = Span{at, inner, close, close + form.length, form.bits};
    return true;
  }

  bool findLeftmost(std::size_t from, std::size_t end, Span& span) const {
    for (std::size_t at = from; at < end;) {
      at = std::min(u_.next('*', at), u_.next('_', at));
      if (at >= end) return false;
      for (const Form& form : kForms) {
        if (matchAt(at, end, form, span)) return true;
      }
      at++;
    }
    return false;
  }

  void emit(std::size_t from, std::size_t to, int format) {
    if (to > from) runs_.push_back(document::makeText(std::string_view(u_.text).substr(from, to - from), format));
  }

  // A span's inner text cannot hold its own mark, so the nesting is at most a few levels deep.
  void parseRange(std::size_t from, std::size_t end, int format) {
    while (from < end) {
      Span span;
      if (!findLeftmost(from, end, span)) {
        emit(from, end, format);
        return;
      }
      emit(from, span.begin, format);
      parseRange(span.innerBegin, span.innerEnd, format | span.bits);
      from = span.end;
    }
  }

  Unescaped u_;
  std::vector<document::Run> runs_;
};

}  // namespace

bool isEscapable(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x80 && ((u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') ||
                      (u >= '{' && u <= '~'));
}

std::vector<document::Run> parseMarkedText(std::string_view text, int format) {
  return Parser(text).parse(format);
}

std::string plainMarkedText(std::string_view text) {
  std::string out;
  for (const document::Run& run : parseMarkedText(text)) out += run.text;
  return out;
}

std::string unescaped(std::string_view text) { return Unescaped(text).text; }

std::string escapedCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\' || c == '*' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

std::string guardedLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  bool markBefore = false;  // the character before was an asterisk that is no escape
  for (std::size_t i = 0; i < line.size(); i++) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      out += c;
      out += line[++i];
      markBefore = false;
      continue;
    }
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    const bool escape = (c == '/' && (next == '*' || markBefore)) || (c == '[' && next == '[') ||
                        (c == ']' && next == ']');
    if (escape) out += '\\';
    out += c;
    markBefore = c == '*';
  }
  return out;
}

}  // namespace varlune::interchange::fountain
