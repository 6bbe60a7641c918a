// The engine's one text library: the interface's white space, UTF-16 counts and upper case, and the columns of the
// page model.
#include "engine/common/Text.hpp"

#include <gtest/gtest.h>

namespace varlune::text {
namespace {

TEST(Text, TrimsAndSplitsAtJavaScriptWhiteSpace) {
  EXPECT_EQ(trim("\xC2\xA0\t hello world\xE2\x80\xA8 "), "hello world");  // NBSP, tab, line separator
  EXPECT_EQ(trimmed("\xE2\x80\xA8 caf\xC3\xA9 \n"), "caf\xC3\xA9");
  EXPECT_EQ(trimmed("\u2028 \tword word\u00a0 "), "word word");
  EXPECT_EQ(trimmed(" \u3000 "), "");
  EXPECT_TRUE(isBlank(" \u3000\t"));
  EXPECT_EQ(countWords(""), 0u);
  EXPECT_EQ(countWords(" \n\t "), 0u);
  EXPECT_EQ(countWords("  two\xE3\x80\x80words  "), 2u);  // ideographic space
  EXPECT_EQ(countWords("one-word"), 1u);
  EXPECT_EQ(splitWords(" a\u00a0b  c "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(split("a\n\nb", '\n'), (std::vector<std::string>{"a", "", "b"}));
}

TEST(Text, CountsAndCutsUtf16CodeUnits) {
  EXPECT_EQ(utf16Length("caf\xC3\xA9"), 4u);
  EXPECT_EQ(utf16Length("\xF0\x9F\x8E\xAC!"), 3u);  // an emoji is a surrogate pair
  EXPECT_EQ(truncateUtf16("ab😀c", 3), "ab");       // a pair is never cut in half
  EXPECT_EQ(truncateUtf16("ab😀c", 4), "ab😀");
  bool truncated = true;
  EXPECT_EQ(truncateUtf16("abc", 3, truncated), "abc");
  EXPECT_FALSE(truncated);

  const std::string text = "Scène 1 — 脚本 🎬 𝄞 end";
  EXPECT_EQ(toUtf8(toUtf16(text)), text);
  EXPECT_EQ(toUtf16("🎬").size(), 2u);
  EXPECT_EQ(codePointCount(text), 20u);
  EXPECT_EQ(toUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");  // a lone surrogate becomes U+FFFD
}

TEST(Text, ReadsMalformedBytesAsReplacementCharacters) {
  EXPECT_EQ(sanitizeUtf8("\xEF\xBB\xBFok\xFF!"), "ok\xEF\xBF\xBD!");  // byte-order mark dropped
  EXPECT_EQ(sanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");     // an overlong slash
  EXPECT_EQ(decode("a\xE2\x82"), (std::u32string{U'a', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(codePointCount("a\xE2\x82"), 3u);
}

TEST(Text, UpperAndFoldedCaseFollowUnicode) {
  EXPECT_EQ(toUpper("straße café"), "STRASSE CAFÉ");
  EXPECT_EQ(toUpper("int. house"), "INT. HOUSE");
  EXPECT_EQ(foldCase("ÉCOLE Über"), "école über");
  for (const char* text : {"", "INT. HOUSE - 2", "ÉCOLE", "ΣΟΦΙΑ", "李", "O'BRIEN (V.O.)"}) {
    EXPECT_TRUE(isUpperCase(text)) << text;
    EXPECT_EQ(toUpper(text), text);
  }
  for (const char* text : {"Int. house", "ÉCOLe", "STRAßE", "ǅ", "ﬁ"}) {  // ß and ﬁ upper-case to two letters
    EXPECT_FALSE(isUpperCase(text)) << text;
    EXPECT_NE(toUpper(text), text);
  }
  EXPECT_EQ(firstCodePoints("caf\xC3\xA9 au lait", 4), "caf\xC3\xA9");
  EXPECT_EQ(firstCodePoints("ab", 9), "ab");
  EXPECT_EQ(foldCase(std::u32string_view(U"İx")).size(), 2u);  // one code point for one, positions kept
}

TEST(Text, WideCharactersTakeTwoColumns) {
  const struct {
    const char* text;
    std::size_t columns;
  } cases[] = {
      {"", 0},   {"abc", 3},       {"café", 4},   {"中文", 4},        {"한국어", 6},
      {"ｱ", 1},  {"ＡＢ", 4},      {"かな", 4},   {"a中b", 4},        {"🎬", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(columnCount(c.text), c.columns) << c.text;
}

}  // namespace
}  // namespace varlune::text
