/*
 * Turns JSON text into a JsonValue tree by recursive descent with a single cursor over the text.
 * parseDocument starts parseValue, which picks a routine by the first character; objects and
 * arrays call it again for what they contain. Each routine that succeeds leaves the cursor just
 * past what it consumed. A false return passes straight up to parseDocument, which hands back the
 * recorded message and drops the partly filled value.
 */
#include "engine/document/JsonValue.hpp"

#include "engine/common/Utf8.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace varlune::document {

// The parser stores repeated keys side by side, so searching from the back is what makes the last
// one win. It is a linear scan, and on a value that is not an object it finds nothing.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
    if (member->first == key) return &member->second;
  }
  return nullptr;
}


// Good for one parse: neither the cursor nor the error is ever reset. It is a friend of JsonValue
// and fills the fields directly.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  Result<JsonValue> parseDocument() {
    JsonValue value;
    skipWhitespace();
    if (!parseValue(value, 0)) return Result<JsonValue>::failure(error_);
    skipWhitespace();
    // A complete value is not enough: "1 2" fails here, with the cursor at the 2.
    if (position_ != text_.size()) {
      fail("unexpected text after the JSON value");
      return Result<JsonValue>::failure(error_);
    }
    return value;
  }

 private:
  // Records the first error only and always returns false, so callers can write "return
  // fail(...)". The position comes from the cursor, so the cursor must stand at the fault when
  // this is called.
  bool fail(std::string_view what) {
    if (!error_.empty()) return false;
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < position_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    error_ = std::string(what) + " at line " + std::to_string(line) + ", column " + std::to_string(column);
    return false;
  }

  bool atEnd() const { return position_ >= text_.size(); }
  char peek() const { return text_[position_]; }

  void skipWhitespace() {
    while (!atEnd()) {
      const char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++position_;
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(position_, word.size()) != word) return fail("invalid literal");
    position_ += word.size();
    return true;
  }

  // Expects white space to be skipped already and a freshly made value, since it sets only the
  // fields that its kind needs. Depth is the number of containers around the value.
  bool parseValue(JsonValue& value, int depth) {
    if (atEnd()) return fail("unexpected end of input");
    switch (peek()) {
      case '{': return parseObject(value, depth + 1);
      case '[': return parseArray(value, depth + 1);
      case '"':
        value.kind_ = JsonValue::Kind::String;
        return parseString(value.string_);
      case 't':
        value.kind_ = JsonValue::Kind::Boolean;
        value.boolean_ = true;
        return literal("true");
      case 'f':
        value.kind_ = JsonValue::Kind::Boolean;
        return literal("false");
      case 'n':
        value.kind_ = JsonValue::Kind::Null;
        return literal("null");
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parseNumber(value);
        return fail("unexpected character");
    }
  }

  bool parseObject(JsonValue& value, int depth) {
    // The outermost container has depth 1, so 512 levels pass and the 513th fails. The check comes
    // before any recursion, which bounds the stack.
    if (depth > MAX_JSON_DEPTH) return fail("nested too deeply");
    value.kind_ = JsonValue::Kind::Object;
    ++position_;  // '{'
    skipWhitespace();
    if (!atEnd() && peek() == '}') {
      ++position_;
      return true;
    }
    // A node of the stored form has at most ten keys: one allocation instead of a growing vector's four.
    value.members_.reserve(10);
    while (true) {
      skipWhitespace();
      // Also reached after a comma, so a trailing comma as in {"a":1,} is refused here.
      if (atEnd() || peek() != '"') return fail("expected a string key");
      std::string key;
      if (!parseString(key)) return false;
      skipWhitespace();
      if (atEnd() || peek() != ':') return fail("expected ':'");
      ++position_;
      skipWhitespace();
      // The member is added first and its value parsed in place. The reference stays valid because
      // the recursion grows only the child's own vectors, never this one.
      value.members_.emplace_back(std::move(key), JsonValue{});
      if (!parseValue(value.members_.back().second, depth)) return false;
      skipWhitespace();
      if (atEnd()) return fail("unexpected end of input; expected '}'");
      if (peek() == ',') {
        ++position_;
        continue;
      }
      if (peek() == '}') {
        ++position_;
        return true;
      }
      return fail("expected ',' or '}'");
    }
  }

  bool parseArray(JsonValue& value, int depth) {
    if (depth > MAX_JSON_DEPTH) return fail("nested too deeply");
    value.kind_ = JsonValue::Kind::Array;
    ++position_;  // '['
    skipWhitespace();
    if (!atEnd() && peek() == ']') {
      ++position_;
      return true;
    }
    while (true) {
      skipWhitespace();
      // The new element is parsed in place. After a trailing comma, parseValue meets ']' and
      // fails, so [1,] is refused.
      value.items_.emplace_back();
      if (!parseValue(value.items_.back(), depth)) return false;
      skipWhitespace();
      if (atEnd()) return fail("unexpected end of input; expected ']'");
      if (peek() == ',') {
        ++position_;
        continue;
      }
      if (peek() == ']') {
        ++position_;
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }

  bool hex4(char32_t& unit) {
    if (position_ + 4 > text_.size()) return fail("incomplete \\u escape");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[position_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<char32_t>(c - 'A' + 10);
      } else {
        return fail("invalid \\u escape");
      }
    }
    return true;
  }

  // Appends the decoded string to out, with the cursor on the opening quote. Each turn of the loop
  // copies a plain ASCII stretch, then deals with the one character that ended it.
  bool parseString(std::string& out) {
    ++position_;  // '"'
    while (true) {
      // Copy the plain stretch in one go.
      const std::size_t start = position_;
      while (!atEnd()) {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++position_;
      }
      out.append(text_.data() + start, position_ - start);
      if (atEnd()) return fail("unterminated string");
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++position_;
        return true;
      }
      if (c < 0x20) return fail("control character in a string");
      if (c >= 0x80) {
        const std::size_t length = utf8::validSequenceLength(text_, position_);
        if (length == 0) {
          // Each invalid byte becomes its own U+FFFD, and reading goes on instead of failing.
          out += "\xEF\xBF\xBD";
          ++position_;
        } else {
          out.append(text_.data() + position_, length);
          position_ += length;
        }
        continue;
      }
      // A backslash escape.
      ++position_;
      if (atEnd()) return fail("unterminated string");
      const char escape = text_[position_++];
      switch (escape) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t unit = 0;
          if (!hex4(unit)) return false;
          // A high surrogate followed by an escaped low surrogate is one code point; alone, either is kept as is.
          if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(position_, 2) == "\\u") {
            const std::size_t save = position_;
            position_ += 2;
            char32_t low = 0;
            if (!hex4(low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape is no low surrogate, so the cursor goes back to its backslash
              // and the next turn reads it on its own. It may itself be a high surrogate that
              // starts a pair.
              position_ = save;
            }
          }
          utf8::appendCodePoint(out, unit);
          break;
        }
        default:
          // Steps back so that the error points at the character after the backslash.
          --position_;
          return fail("invalid escape");
      }
    }
  }

  // Checks JSON's number grammar by hand first, then converts the accepted span.
  bool parseNumber(JsonValue& value) {
    const std::size_t start = position_;
    bool integral = true;
    if (peek() == '-') ++position_;
    if (atEnd()) return fail("invalid number");
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller refuses the
    // 1 that is left.
    if (peek() == '0') {
      ++position_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (!atEnd() && peek() >= '0' && peek() <= '9') ++position_;
    } else {
      return fail("invalid number");
    }
    if (!atEnd() && peek() == '.') {
      integral = false;
      ++position_;
      if (atEnd() || peek() < '0' || peek() > '9') return fail("invalid number");
      while (!atEnd() && peek() >= '0' && peek() <= '9') ++position_;
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++position_;
      if (!atEnd() && (peek() == '+' || peek() == '-')) ++position_;
      if (atEnd() || peek() < '0' || peek() > '9') return fail("invalid number");
      while (!atEnd() && peek() >= '0' && peek() <= '9') ++position_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + position_;
    value.kind_ = JsonValue::Kind::Number;
    // Read as an integer first because a double is exact only up to 2^53: 9007199254740993
    // survives in integer_ while number_ rounds it. Digits too long for a long long fall through
    // to the double below.
    if (integral) {
      long long integer = 0;
      if (std::from_chars(first, last, integer).ec == std::errc{}) {
        value.integral_ = true;
        value.integer_ = integer;
        value.number_ = static_cast<double>(integer);
        return true;
      }
    }
    double number = 0;
    if (std::from_chars(first, last, number).ec == std::errc::result_out_of_range) {
      // As JSON.parse: too large is infinite, too small is zero.
      const std::string_view digits(first, static_cast<std::size_t>(last - first));
      const bool underflow = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
      number = underflow ? 0.0 : (digits.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    value.number_ = number;
    // Lets 1.0 and 1e2 count as integers too. The bound lies just under 2^63, about 9.22e18, so
    // the cast cannot overflow.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18) {
      value.integral_ = true;
      value.integer_ = static_cast<long long>(number);
    }
    return true;
  }

  // A view, not a copy: the text must outlive the parse. Decoded strings are copied into the
  // values, so the finished tree does not refer to it.
  std::string_view text_;
  std::size_t position_ = 0;
  std::string error_;
};

Result<JsonValue> parseJson(std::string_view text) { return JsonParser(text).parseDocument(); }

}  // namespace varlune::document
