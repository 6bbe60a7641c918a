// The compressed form must be the one the reference lz-string package writes and reads: the fixtures were made
// with it (testdata/lz-string-fixtures/generate.mjs).
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/TextUnits.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <random>

namespace varlune::store {
namespace {

nlohmann::json fixtures() {
  std::ifstream in("testdata/lz-string-fixtures.json");
  EXPECT_TRUE(in.good()) << "run from engine/store";
  return nlohmann::json::parse(in);
}

TEST(LzStringTest, CompressesExactlyLikeTheReferencePackage) {
  const auto all = fixtures();
  ASSERT_GE(all["compressed"].size(), 10u);
  for (const auto& fixture : all["compressed"]) {
    const std::u16string text = toUtf16(fixture["text"].get<std::string>());
    const std::u16string expected = toUtf16(fixture["compressed"].get<std::string>());
    EXPECT_TRUE(lz::compressToUtf16(text) == expected) << fixture["name"];
    const auto decoded = lz::decompressFromUtf16(expected);
    ASSERT_TRUE(decoded.success()) << fixture["name"];
    EXPECT_TRUE(*decoded == text) << fixture["name"];
  }
}

TEST(LzStringTest, DecodesMalformedInputLikeTheReferencePackage) {
  const auto all = fixtures();  // kept alive for the loop: a range over a temporary's member would dangle
  for (const auto& fixture : all["decoded"]) {
    const auto decoded = lz::decompressFromUtf16(toUtf16(fixture["stored"].get<std::string>()));
    if (fixture["text"].is_null()) {
      EXPECT_FALSE(decoded.success()) << fixture["name"];
    } else {
      ASSERT_TRUE(decoded.success()) << fixture["name"];
      EXPECT_TRUE(*decoded == toUtf16(fixture["text"].get<std::string>())) << fixture["name"];
    }
  }
  EXPECT_FALSE(lz::decompressFromUtf16(u"").success());
}

TEST(LzStringTest, RoundTripsRandomCodeUnits) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::u16string text(random() % 3000, u'a');
    const char16_t alphabetSize = round % 2 == 0 ? 8 : 60000;  // repetitive or wide
    for (auto& unit : text) unit = static_cast<char16_t>(random() % alphabetSize + (round % 3) * 200);
    const auto decoded = lz::decompressFromUtf16(lz::compressToUtf16(text));
    ASSERT_TRUE(decoded.success());
    ASSERT_TRUE(*decoded == text) << "round " << round;
  }
}

// The compressed form of a run of one character, written code by code: the character, then `lastCode` - 3 codes
// that each name the entry being defined (the previous entry plus its first character), so each adds one character
// more than the one before, then the end code. It decodes to (lastCode - 2) * (lastCode - 1) / 2 characters.
std::u16string expandingRun(std::uint32_t lastCode) {
  std::u16string out;
  std::uint32_t unit = 0;
  int filled = 0;
  const auto write = [&](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i, value >>= 1) {
      unit = (unit << 1) | (value & 1u);
      if (++filled == 15) {
        out.push_back(static_cast<char16_t>(unit + 32));
        unit = 0;
        filled = 0;
      }
    }
  };
  int width = 3;
  std::uint32_t enlargeIn = 4;
  write(0, 2);  // an 8-bit character follows
  write('a', 8);
  for (std::uint32_t code = 4; code <= lastCode; ++code) {
    write(code, width);
    if (--enlargeIn == 0) {
      enlargeIn = 1u << width;
      ++width;
    }
  }
  write(2, width);
  write(0, 15 - filled);  // completes the last unit (a whole one when it was complete already)
  out.push_back(u' ');
  return out;
}

std::size_t expandedLength(std::uint32_t lastCode) { return std::size_t{lastCode - 2} * (lastCode - 1) / 2; }

TEST(LzStringTest, RefusesTextsThatWouldDecodePastTheCap) {
  const std::u16string small = expandingRun(2000);
  ASSERT_LT(small.size(), 2000u);
  const std::size_t length = expandedLength(2000);
  ASSERT_EQ(length, 1997001u);
  struct Case {
    std::size_t cap;
    bool decodes;
  };
  for (const Case& c : {Case{length, true}, Case{length - 1, false}, Case{1000, false}, Case{0, false}}) {
    const auto decoded = lz::decompressFromUtf16(small, c.cap);
    ASSERT_EQ(decoded.success(), c.decodes) << "cap " << c.cap;
    if (c.decodes) {
      EXPECT_TRUE(*decoded == std::u16string(length, u'a'));
    } else {
      EXPECT_EQ(decoded.error(), "Compressed content decodes to more than " + std::to_string(c.cap) + " characters");
    }
  }

  // 20,000 codes (about 40 KB stored) would decode to 200 million characters: refused at the configured cap, which
  // lies far above the longest real script.
  EXPECT_GE(lz::maxDecodedLength(), std::size_t{16} << 20);
  const std::string bomb = toUtf8(expandingRun(20000));
  EXPECT_LT(bomb.size(), 64u * 1024);
  ASSERT_GT(expandedLength(20000), 5 * lz::maxDecodedLength());
  const auto decoded = decompressText(bomb);
  ASSERT_FALSE(decoded.success());
  EXPECT_EQ(decoded.error(),
            "Compressed content decodes to more than " + std::to_string(lz::maxDecodedLength()) + " characters");
  EXPECT_FALSE(decompressContent(bomb).has_value());
}

TEST(LzStringTest, Utf8TextSurvivesThroughCodeUnits) {
  const std::string text = "Scène 1 — 脚本 🎬 𝄞 end";
  EXPECT_EQ(toUtf8(toUtf16(text)), text);
  EXPECT_EQ(toUtf16("🎬").size(), 2u);
  EXPECT_EQ(countCharacters(text), 20u);
  EXPECT_EQ(decompressText(compressText(text)).value(), text);
  EXPECT_EQ(toUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");  // a lone surrogate becomes U+FFFD
  EXPECT_EQ(trimWhiteSpace("\u2028 \tword word\u00a0 "), "word word");
  EXPECT_EQ(trimWhiteSpace(" \u3000 "), "");
}

}  // namespace
}  // namespace varlune::store
