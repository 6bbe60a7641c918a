// The compressed form must be the one the reference lz-string package writes and reads: the fixtures were made
// with it (testdata/lz-string-fixtures/generate.mjs).
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/LzString.hpp"
#include "engine/common/Text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
    const std::u16string text = text::toUtf16(fixture["text"].get<std::string>());
    const std::u16string expected = text::toUtf16(fixture["compressed"].get<std::string>());
    EXPECT_TRUE(lz::compressToUtf16(text) == expected) << fixture["name"];
    const auto decoded = lz::decompressFromUtf16(expected);
    ASSERT_TRUE(decoded.has_value()) << fixture["name"];
    EXPECT_TRUE(*decoded == text) << fixture["name"];
  }
}

TEST(LzStringTest, DecodesMalformedInputLikeTheReferencePackage) {
  for (const auto& fixture : fixtures()["decoded"]) {
    const auto decoded = lz::decompressFromUtf16(text::toUtf16(fixture["stored"].get<std::string>()));
    if (fixture["text"].is_null()) {
      EXPECT_FALSE(decoded.has_value()) << fixture["name"];
    } else {
      ASSERT_TRUE(decoded.has_value()) << fixture["name"];
      EXPECT_TRUE(*decoded == text::toUtf16(fixture["text"].get<std::string>())) << fixture["name"];
    }
  }
  EXPECT_FALSE(lz::decompressFromUtf16(u"").has_value());
}

TEST(LzStringTest, RoundTripsRandomCodeUnits) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::u16string text(random() % 3000, u'a');
    const char16_t alphabetSize = round % 2 == 0 ? 8 : 60000;  // repetitive or wide
    for (auto& unit : text) unit = static_cast<char16_t>(random() % alphabetSize + (round % 3) * 200);
    const auto decoded = lz::decompressFromUtf16(lz::compressToUtf16(text));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_TRUE(*decoded == text) << "round " << round;
  }
}

TEST(LzStringTest, Utf8TextSurvivesThroughCodeUnits) {
  const std::string text = "Scène 1 — 脚本 🎬 𝄞 end";
  EXPECT_EQ(decompressText(compressText(text)), text);
}

}  // namespace
}  // namespace varlune::store
