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

std::u16string decodeStream(std::string_view file, std::size_t window, std::size_t windowAfterUnits,
                            StreamDecompressor::State& state) {
  StreamDecompressor decoder(file, std::size_t{1} << 24);
  std::u16string decoded;
  bool limited = false;
  while (decoder.next(decoded)) {
    if (!limited && decoded.size() >= windowAfterUnits) {
      decoder.limitDictionary(window);
      limited = true;
    }
  }
  state = decoder.state();
  return decoded;
}

// A coder with a small dictionary window, fed plain and literal pieces: every decoder reads the text back (the whole
// decoder of earlier builds, and the stream decoder told the window at once or only after a while); a stream written
// without the window, told one, is refused rather than misread.
TEST(StreamCoderTest, AWindowedStreamWithLiteralPiecesDecodesEverywhereAndAWrongWindowIsRefused) {
  std::mt19937 random(15);
  using State = StreamDecompressor::State;
  for (const std::size_t window : {16u, 300u, 5000u}) {
    StreamCompressor stream;
    stream.limitDictionary(window);
    std::u16string text;
    std::u16string out;
    for (int piece = 0; piece < 40; ++piece) {
      const std::u16string part = randomText(random, 1 + random() % 2000);
      if (piece % 3 == 1) {
        stream.pushLiteral(part);
      } else {
        stream.push(part);
      }
      text += part;
      out += stream.takeOutput();
    }
    stream.finish();
    out += stream.takeOutput();
    EXPECT_EQ(decompressFromUtf16(out, std::size_t{1} << 24).value(), text) << window;
    const std::string file = text::toUtf8(out);
    for (const std::size_t after : {std::size_t{0}, std::size_t{3000}}) {
      State state = State::Running;
      EXPECT_EQ(decodeStream(file, window, after, state), text) << window << " " << after;
      EXPECT_EQ(state, State::Ended);
    }
  }
  const std::u16string repeated = randomText(random, 40000);
  const std::string unbounded = text::toUtf8(compressToUtf16(repeated + repeated));
  State state = State::Running;
  decodeStream(unbounded, 16, 0, state);
  EXPECT_EQ(state, State::Malformed);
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
