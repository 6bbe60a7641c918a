/*
 * Checks the encoders against fixed expected strings, and the random tokens, which have none, by
 * length, alphabet and distinctness.
 */
#include "engine/common/Encoding.hpp"

#include <gtest/gtest.h>

#include <set>

namespace varlune::encoding {
namespace {

TEST(EncodingTest, WritesTheStandardTestVectors) {
  // RFC 4648 section 10, and bytes that take the alphabets' last two characters.
  const std::pair<const char*, const char*> base64Cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
  for (const auto& [bytes, encoded] : base64Cases) EXPECT_EQ(base64(bytes), encoded) << bytes;
  // The bits of FB FF fall into groups of 62, 63 and 60, so the output shows both characters that
  // differ from plain base64, and no padding.
  EXPECT_EQ(base64Url("\xfb\xff"), "-_8");
  EXPECT_EQ(base64Url("foob"), "Zm9vYg");
  // The explicit length is needed because the literal starts with a zero byte, where a C string
  // would end.
  EXPECT_EQ(hex(std::string("\x00\x0f\xa5\xff", 4)), "000fa5ff");
  EXPECT_EQ(percentEncode("a b&c=d/é~._-"), "a%20b%26c%3Dd%2F%C3%A9~._-");
  for (char digit : std::string("0123456789abcdefABCDEF")) EXPECT_GE(hexValue(digit), 0) << digit;
  EXPECT_EQ(hexValue('F'), 15);
  EXPECT_EQ(hexValue('g'), -1);
}

TEST(EncodingTest, RandomTokensHaveTheirLengthAndDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string token = randomHexToken(16);
    // Sixteen is a count of bytes, each written as two hex digits.
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace varlune::encoding
