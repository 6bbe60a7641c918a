// The fast encoder against a line-by-line transcription of the reference package's compressor (string-keyed
// dictionary, one bit at a time), on random texts chosen to reach the format's corners: code width growth far past
// 16 bits, characters above 255, long repeats, and the one key the reference's dictionary cannot hold.
#include "engine/store/LzString.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

namespace varlune::store {
namespace {

std::u16string referenceCompress(std::u16string_view input) {
  std::map<std::u16string, int> dictionary;
  std::set<std::u16string> toCreate;
  std::u16string out;
  int value = 0;
  int position = 0;
  const auto writeBit = [&](int bit) {
    value = (value << 1) | bit;
    if (position == 14) {
      position = 0;
      out.push_back(static_cast<char16_t>(value + 32));
      value = 0;
    } else {
      ++position;
    }
  };
  const auto write = [&](long long bits, int width) {
    for (int i = 0; i < width; ++i, bits >>= 1) writeBit(static_cast<int>(bits & 1));
  };
  int width = 2;
  long long enlargeIn = 2;
  int next = 3;
  const auto countDown = [&] {
    if (--enlargeIn == 0) enlargeIn = 1LL << width++;
  };
  const auto emit = [&](const std::u16string& w) {
    if (toCreate.count(w) != 0) {
      const bool narrow = w[0] < 256;
      write(narrow ? 0 : 1, width);
      write(w[0], narrow ? 8 : 16);
      countDown();
      toCreate.erase(w);
    } else {
      write(dictionary.at(w), width);
    }
    countDown();
  };
  std::u16string w;
  for (const char16_t unit : input) {
    const std::u16string c(1, unit);
    if (dictionary.count(c) == 0) {
      dictionary[c] = next++;
      toCreate.insert(c);
    }
    const std::u16string wc = w + c;
    if (dictionary.count(wc) != 0) {
      w = wc;
      continue;
    }
    emit(w);
    const int code = next++;
    if (wc != u"__proto__") dictionary[wc] = code;  // a plain object cannot hold this key; the code is still spent
    w = c;
  }
  if (!w.empty()) emit(w);
  write(2, width);
  while (true) {
    value <<= 1;
    if (position == 14) {
      out.push_back(static_cast<char16_t>(value + 32));
      break;
    }
    ++position;
  }
  out.push_back(u' ');
  return out;
}

TEST(LzStringEncoderTest, WritesExactlyWhatTheReferenceAlgorithmWrites) {
  std::mt19937 random(11);
  const std::u16string proto = u"__proto__";
  const std::u16string alphabets[] = {u"ab", u"_proto", u"INT. KITCHEN - DAY\n \"{}:,", u"a\u00e9\u4e00\u4e01\xd83c\xdfac"};
  for (int round = 0; round < 120; ++round) {
    const std::u16string& alphabet = alphabets[round % 4];
    const std::size_t length = round % 20 == 0 ? 200000 : random() % 4000;
    const bool wide = round % 7 == 3;  // random units over the whole range: many announcements, wide codes
    std::u16string text;
    while (text.size() < length) {
      const auto pick = random() % 100;
      if (pick < 25 && text.size() > 10) {
        const std::size_t start = random() % text.size();
        text += text.substr(start, random() % 60);
      } else if (pick < 30) {
        text += proto.substr(random() % 3);
      } else {
        text.push_back(wide ? static_cast<char16_t>(random() % 65536) : alphabet[random() % alphabet.size()]);
      }
    }
    ASSERT_TRUE(lz::compressToUtf16(text) == referenceCompress(text)) << "round " << round << ", length " << length;
  }
  for (const std::u16string& text : {std::u16string(), std::u16string(u"a"), proto, proto + proto + proto,
                                    u"x" + proto + u"y" + proto + u"__proto_"}) {
    EXPECT_TRUE(lz::compressToUtf16(text) == referenceCompress(text)) << text.size();
  }
}

}  // namespace
}  // namespace varlune::store
