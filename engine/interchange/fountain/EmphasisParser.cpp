#include "engine/interchange/fountain/EmphasisParser.hpp"

#include "engine/document/NodeFactory.hpp"

#include <array>
#include <cstddef>

namespace varlune::interchange::fountain {
namespace {

struct Form {
  std::string_view mark;
  char body;  // the character the inner text may not contain
  int bits;
};

// In the order in which they are tried where several start at the same place.
constexpr std::array<Form, 4> kForms{{
    {"***", '*', document::format::BOLD | document::format::ITALIC},
    {"**", '*', document::format::BOLD},
    {"*", '*', document::format::ITALIC},
    {"_", '_', document::format::UNDERLINE},
}};

struct Span {
  std::size_t begin = 0;       // first character of the opening mark
  std::size_t innerBegin = 0;  // first character inside
  std::size_t innerEnd = 0;    // one past the last character inside
  std::size_t end = 0;         // one past the closing mark
  int bits = 0;
};

// The form's span starting at `at`: the mark, one or more characters other than the body character, the mark.
bool matchAt(std::string_view text, std::size_t at, const Form& form, Span& span) {
  if (text.substr(at, form.mark.size()) != form.mark) return false;
  const std::size_t inner = at + form.mark.size();
  const std::size_t close = text.find(form.body, inner);
  if (close == std::string_view::npos || close == inner) return false;
  if (text.substr(close, form.mark.size()) != form.mark) return false;
  span = Span{at, inner, close, close + form.mark.size(), form.bits};
  return true;
}

bool findLeftmost(std::string_view text, Span& span) {
  for (std::size_t at = 0; at < text.size(); at++) {
    if (text[at] != '*' && text[at] != '_') continue;
    for (const Form& form : kForms) {
      if (matchAt(text, at, form, span)) return true;
    }
  }
  return false;
}

// The inner text of a span is parsed again with the span's bits added (nesting is shallow: a span's inner text
// cannot hold its own mark character); the text after it continues in this loop.
void parseInto(std::string_view text, int format, std::vector<document::Run>& runs) {
  while (!text.empty()) {
    Span span;
    if (!findLeftmost(text, span)) {
      runs.push_back(document::makeText(text, format));
      return;
    }
    if (span.begin > 0) runs.push_back(document::makeText(text.substr(0, span.begin), format));
    parseInto(text.substr(span.innerBegin, span.innerEnd - span.innerBegin), format | span.bits, runs);
    text = text.substr(span.end);
  }
}

}  // namespace

std::vector<document::Run> parseEmphasis(std::string_view text, int format) {
  std::vector<document::Run> runs;
  parseInto(text, format, runs);
  return runs;
}

}  // namespace varlune::interchange::fountain
