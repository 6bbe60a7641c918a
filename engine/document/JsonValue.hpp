// A JSON reader with the semantics of JavaScript's JSON.parse, for the texts the editor writes:
// - strings may hold lone UTF-16 surrogates ("\ud800"), which JavaScript strings can carry and JSON.stringify
//   writes as escapes; they are kept as three-byte WTF-8 sequences and JsonText writes them back as escapes, so such
//   a document still round-trips;
// - raw bytes that are not UTF-8 read as U+FFFD, as a browser decodes them before JSON.parse sees the text;
// - a key given twice keeps its last value; numbers are doubles, with the exact integer kept when there is one.
// Nesting is limited (MAX_DEPTH) so that hostile input cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/common/Result.hpp"

namespace varlune::document {

class JsonValue {
 public:
  enum class Kind { Null, Boolean, Number, String, Array, Object };

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isString() const { return kind_ == Kind::String; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  bool boolean() const { return boolean_; }
  double number() const { return number_; }
  // True when the number is a whole number that fits a long long (1, 1.0 and 1e2 alike).
  bool isInteger() const { return kind_ == Kind::Number && integral_; }
  long long integer() const { return integer_; }
  const std::string& string() const { return string_; }
  std::string& string() { return string_; }
  const std::vector<JsonValue>& items() const { return items_; }
  std::vector<JsonValue>& items() { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }

  // The value of an object's member (the last one of that name), or nullptr.
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key) { return const_cast<JsonValue*>(std::as_const(*this).find(key)); }

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  bool integral_ = false;
  double number_ = 0;
  long long integer_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

inline constexpr int MAX_JSON_DEPTH = 512;

// Parses a whole JSON text (white space around it allowed). The error names the position: "... at line L, column C".
Result<JsonValue> parseJson(std::string_view text);

}  // namespace varlune::document
