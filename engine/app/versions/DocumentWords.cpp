/*
 * Counts words while the JSON parser streams through a document, using a flag that says whether
 * the value about to arrive belongs to a "text" key.
 */
#include "engine/app/versions/DocumentWords.hpp"

#include "engine/common/Text.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace varlune::app::versions {
namespace {

// Counts the words of string values whose key is "text"; every other event only moves the parser on.
class WordCounter final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::size_t words = 0;

  // Only the key matters: {"type":"text","text":"Rain falls."} gives 2, since the value "text"
  // under "type" is not counted.
  bool key(string_t& name) override {
    lastKeyIsText_ = name == "text";
    return true;
  }
  bool string(string_t& value) override {
    if (lastKeyIsText_) words += text::countWords(value);
    lastKeyIsText_ = false;
    return true;
  }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return value(); }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return value(); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // A value that is not a string uses up the key, so strings inside an array under "text" are not
  // counted.
  bool value() {
    lastKeyIsText_ = false;
    return true;
  }
  bool lastKeyIsText_ = false;
};

}  // namespace

std::size_t documentWordCount(std::string_view storedDocument) {
  WordCounter counter;
  const bool parsed = nlohmann::json::sax_parse(storedDocument.begin(), storedDocument.end(), &counter);
  // Words gathered before a syntax error are dropped, so a truncated document counts as 0 and not
  // as a part.
  return parsed ? counter.words : 0;
}

}  // namespace varlune::app::versions
