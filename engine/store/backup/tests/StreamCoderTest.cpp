// The streaming coder that backup files are made and read with, against the whole-text coder of stored contents.
#include "engine/common/Text.hpp"
#include "engine/store/LzString.hpp"

#include <gtest/gtest.h>

#include <random>

namespace varlune::store::lz {
namespace {

std::u16string randomText(std::mt19937& random, std::size_t length) {
  // Mostly a small alphabet, so the dictionary grows long entries, with characters above 255 and surrogate pairs.
  std::u16string text;
  std::uniform_int_distribution<int> pick(0, 99);
  while (text.size() < length) {
    const int p = pick(random);
    if (p < 80) {
      text.push_back(static_cast<char16_t>(u'a' + p % 6));
    } else if (p < 95) {
      text.push_back(static_cast<char16_t>(0x100 + p * 37));
    } else {
      text += u"\U0001F3AC";
    }
  }
  return text;
}

TEST(StreamCoderTest, PiecesCompressAndDecodeExactlyAsTheWholeText) {
  std::mt19937 random(20261214);
  for (const std::size_t length : {0u, 1u, 2u, 17u, 1000u, 70000u}) {
    const std::u16string text = randomText(random, length);
    const std::u16string whole = compressToUtf16(text);
    StreamCompressor stream;
    std::u16string pieces;
    std::uniform_int_distribution<std::size_t> cut(0, 3000);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t n = std::min(cut(random), text.size() - at);
      stream.push(std::u16string_view(text).substr(at, n));
      pieces += stream.takeOutput();
      at += n;
    }
    stream.finish();
    pieces += stream.takeOutput();
    EXPECT_EQ(pieces, whole) << length;

    const std::string file = text::toUtf8(whole);
    StreamDecompressor decoder(file, text.size() + 1);
    std::u16string decoded;
    while (decoder.next(decoded)) {
    }
    EXPECT_EQ(decoder.state(), text.empty() ? StreamDecompressor::State::Empty : StreamDecompressor::State::Ended);
    EXPECT_EQ(decoded, text) << length;
  }
}

TEST(StreamCoderTest, TheStreamDecoderEndsAsTheWholeDecoderDoes) {
  const std::u16string text = u"INT. HOUSE - NIGHT. INT. HOUSE - DAY. INT. HOUSE - NIGHT.";
  const std::string file = text::toUtf8(compressToUtf16(text));
  const auto finalState = [](std::string_view input, std::size_t cap) {
    StreamDecompressor decoder(input, cap);
    std::u16string out;
    while (decoder.next(out)) {
    }
    return decoder.state();
  };
  using State = StreamDecompressor::State;
  EXPECT_EQ(finalState(file.substr(0, file.size() - 1), 1000), State::Ended) << "the closing space is never read";
  EXPECT_EQ(finalState(file.substr(0, file.size() / 2), 1000), State::Truncated);
  EXPECT_EQ(finalState("", 1000), State::Malformed);
  EXPECT_EQ(finalState(file, text.size() - 1), State::TooLong);
  EXPECT_EQ(finalState(file, text.size()), State::Ended);
}

// On any input the stream decoder agrees with the whole decoder: the same text, or a refusal of the same input.
TEST(StreamCoderTest, OnGarbageTheStreamDecoderAgreesWithTheWholeDecoder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> unit(32, 32 + 0x7FFF);
  std::uniform_int_distribution<int> length(1, 40);
  for (int round = 0; round < 3000; ++round) {
    std::u16string units(static_cast<std::size_t>(length(random)), u' ');
    for (char16_t& u : units) u = static_cast<char16_t>(unit(random));
    const auto whole = decompressFromUtf16(units, 5000);
    const std::string file = text::toUtf8(units);
    StreamDecompressor decoder(file, 5000);
    std::u16string decoded;
    while (decoder.next(decoded)) {
    }
    using State = StreamDecompressor::State;
    if (whole && !whole->empty()) {
      EXPECT_EQ(decoder.state(), State::Ended) << round;
      EXPECT_EQ(decoded, *whole) << round;
    } else {
      EXPECT_NE(decoder.state(), State::Ended) << round;
    }
  }
}

}  // namespace
}  // namespace varlune::store::lz
