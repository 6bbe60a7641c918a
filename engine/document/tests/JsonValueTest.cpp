/*
 * Tests parseJson with hand-written texts first: values it must read, texts it must refuse, the
 * position named in errors, and broken Unicode. Then it generates thousands of random texts,
 * damages half of them, and demands that parseJson and nlohmann's parser agree on validity and
 * value. sameValue makes that comparison by walking both results together.
 */
#include "engine/document/JsonValue.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <functional>
#include <random>

#include "engine/document/JsonText.hpp"

namespace varlune::document {
namespace {

TEST(JsonValue, ReadsWhatJsonParseReads) {
  const auto parsed = parseJson(" {\"a\":[1,-0,2.5e1,1.0,true,false,null],\"s\":\"x\\u00e9\\ud83c\\udfac\\/\",\"a\":7}\r\n");
  ASSERT_TRUE(parsed.success()) << parsed.error();
  const JsonValue* a = parsed->find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->integer(), 7);  // the last of two equal keys wins
  // Members stay in text order with repeated keys kept, so members()[0] is the first "a", the
  // array, although find("a") returns the 7.
  const JsonValue& items = parsed->members()[0].second;
  ASSERT_EQ(items.items().size(), 7u);
  // Being an integer depends on the value and not on the spelling: 2.5e1 is 25, and 1.0 counts as
  // well.
  EXPECT_TRUE(items.items()[2].isInteger());
  EXPECT_EQ(items.items()[2].integer(), 25);
  EXPECT_TRUE(items.items()[3].isInteger());
  EXPECT_EQ(parsed->find("s")->string(), "x\xC3\xA9\xF0\x9F\x8E\xAC/");
}

TEST(JsonValue, RejectsWhatJsonParseRejects) {
  for (const char* text : {"", " ", "{", "[1,]", "{\"a\":1,}", "{a:1}", "'x'", "01", "1.", ".5", "-", "1e", "+1",
                           "\"\\x\"", "\"\\u12\"", "\"tab\there\"", "[1] 2", "nul", "{\"a\" 1}", "NaN", "[1 2]",
                           "// comment\n1"}) {
    EXPECT_FALSE(parseJson(text).success()) << text;
  }
  // The brackets balance, so the text is well formed and fails on the depth limit alone. The check
  // on the message makes sure that this was the cause.
  const std::string deep(MAX_JSON_DEPTH + 1, '[');
  const auto tooDeep = parseJson(deep + std::string(MAX_JSON_DEPTH + 1, ']'));
  ASSERT_FALSE(tooDeep.success());
  EXPECT_NE(tooDeep.error().find("nested too deeply"), std::string::npos);
}

TEST(JsonValue, ErrorsNameTheLineAndColumn) {
  const auto parsed = parseJson("{\n  \"a\": tru\n}");
  ASSERT_FALSE(parsed.success());
  // Columns count from 1 and point at the start of the bad word: two spaces, three characters of
  // "a" with its quotes, a colon and a space put the t of tru in column 8.
  EXPECT_NE(parsed.error().find("line 2, column 8"), std::string::npos) << parsed.error();
}

TEST(JsonValue, LoneSurrogatesAndBadBytesSurviveAsJavaScriptWouldHaveThem) {
  const auto parsed = parseJson("[\"a\\ud800b\",\"\\udfff\",\"\\ud83c\\u0041\",\"bad \xFF byte\"]");
  ASSERT_TRUE(parsed.success()) << parsed.error();
  std::string out;
  for (const JsonValue& item : parsed->items()) {
    appendJsonString(out, item.string());
    out += ' ';
  }
  EXPECT_EQ(out, "\"a\\ud800b\" \"\\udfff\" \"\\ud83cA\" \"bad \xEF\xBF\xBD byte\" ");
}

// The same value, compared with nlohmann's reading of the same text.
bool sameValue(const JsonValue& ours, const nlohmann::json& reference) {
  switch (ours.kind()) {
    case JsonValue::Kind::Null: return reference.is_null();
    case JsonValue::Kind::Boolean: return reference.is_boolean() && reference.get<bool>() == ours.boolean();
    case JsonValue::Kind::Number: return reference.is_number() && reference.get<double>() == ours.number();
    case JsonValue::Kind::String: return reference.is_string() && reference.get<std::string>() == ours.string();
    case JsonValue::Kind::Array:
      // Sizes are compared before the loop, so the index is valid in both arrays.
      if (!reference.is_array() || reference.size() != ours.items().size()) return false;
      for (std::size_t i = 0; i < ours.items().size(); ++i) {
        if (!sameValue(ours.items()[i], reference[i])) return false;
      }
      return true;
    case JsonValue::Kind::Object:
      if (!reference.is_object()) return false;
      for (const auto& [key, value] : ours.members()) {
        // Looks up the key again instead of using the loop's value, because nlohmann keeps just
        // the last of repeated keys. For {"k1":1,"k1":2} both passes must compare 2. contains()
        // has to come first, since indexing a const object with a missing key is undefined.
        if (!reference.contains(key) || !sameValue(*ours.find(key), reference[key])) return false;
      }
      // Repeated keys make our member list longer than the reference's, so equal sizes cannot be
      // required.
      return reference.size() <= ours.members().size();
  }
  return false;
}

// Random JSON texts, then random damage to them: our reader must agree with nlohmann's on what is JSON and on the
// value read, on inputs where both follow the same grammar (valid UTF-8, no surrogate escapes).
TEST(JsonValue, AgreesWithAReferenceParserOnRandomTexts) {
  // A fixed seed makes a failing text come up again on the next run.
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const char* atoms[] = {"0", "-12", "3.25", "1e3", "-0.5E-2", "true", "false", "null", "\"\"", "\"a\\\"b\"",
                         "\"\\n\\t\\u0001\\u20ac\"", "\"caf\xC3\xA9\"", "\"\\/\"", "1234"};
  std::function<std::string(int)> generate = [&](int depth) -> std::string {
    // Below depth 3 just atoms are produced, which ends the recursion.
    const int kind = depth > 3 ? 0 : pick(3);
    if (kind == 0) return atoms[pick(std::size(atoms))];
    std::string text = kind == 1 ? "[" : "{";
    const int count = pick(4);
    for (int i = 0; i < count; ++i) {
      if (i != 0) text += pick(5) == 0 ? " , " : ",";
      // With three possible keys and up to three members, repeated keys turn up often, which is
      // wanted here.
      if (kind == 2) text += "\"k" + std::to_string(pick(3)) + "\":";
      text += generate(depth + 1);
    }
    return text + (kind == 1 ? "]" : "}");
  };
  const char damage[] = {'{', '}', '[', ']', ',', ':', '"', '\\', '0', '-', '.', 'e', ' ', 'x'};
  int agreedValid = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = generate(0);
    if (round % 2 == 1 && !text.empty()) {
      // Damage only at ASCII bytes: cutting into a UTF-8 sequence is where the two readers differ on purpose.
      std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
      while (static_cast<unsigned char>(text[at]) >= 0x80) at = (at + 1) % text.size();
      // Replaces, deletes or inserts one character. Deleting from a text one character long leaves
      // an empty string, which both parsers must refuse.
      switch (pick(3)) {
        case 0: text[at] = damage[pick(sizeof damage)]; break;
        case 1: text.erase(at, 1); break;
        default: text.insert(at, 1, damage[pick(sizeof damage)]);
      }
    }
    const auto ours = parseJson(text);
    // The last argument turns exceptions off, so a bad text yields a discarded value that can be
    // compared with our result.
    const auto reference = nlohmann::json::parse(text, nullptr, false);
    ASSERT_EQ(ours.success(), !reference.is_discarded()) << text << (ours ? "" : " / " + ours.error());
    if (ours) {
      ASSERT_TRUE(sameValue(*ours, reference)) << text;
      ++agreedValid;
    }
  }
  // The 1500 even rounds are undamaged and valid, so going above 1500 takes at least one damaged
  // text that is still JSON. This shows that the damage does not merely produce rejections.
  EXPECT_GT(agreedValid, 1500);
}

}  // namespace
}  // namespace varlune::document
