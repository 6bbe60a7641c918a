// The compressed text form of stored contents: an LZW-family coder with a growing code width whose output is packed
// 15 bits to a UTF-16 code unit (each unit offset by 32) and closed by a space. Stored contents travel through the
// cloud and backup files to other clients, so the format must match theirs unit for unit: the coder works on UTF-16
// code units exactly like a script engine's strings, and tests check it against the reference implementation.
#pragma once

#include "engine/common/Result.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <memory>
#include <string>
#include <string_view>

namespace varlune::store::lz {

// Compresses UTF-16 code units into the text form (never fails).
std::u16string compressToUtf16(std::u16string_view input);

class Encoder;

// The same coder fed in pieces: the output of push(a), push(b), finish() is exactly compressToUtf16(a + b). The
// caller takes the finished code units after each push, so the output never piles up. What cannot be bounded: the
// format has no code that resets the dictionary, so the coder keeps one entry per code it has written (about 24
// bytes each) for as long as the stream runs; its memory grows with the compressed output, not with the input.
class StreamCompressor {
 public:
  StreamCompressor();
  ~StreamCompressor();
  StreamCompressor(const StreamCompressor&) = delete;
  StreamCompressor& operator=(const StreamCompressor&) = delete;

  void push(std::u16string_view input);
  // Ends the stream (end code, padding and the closing space); push must not be called after it.
  void finish();
  // The code units completed so far, removed from the compressor.
  std::u16string takeOutput();

 private:
  std::u16string output_;
  std::unique_ptr<Encoder> encoder_;
};

// The most code units a decoded text may have (CONTENT_MAX_DECODED_UNITS): far above the longest real script, far
// below what a hostile input could make the decoder expand to (each code may repeat the whole entry before it, so
// the output can grow with the square of the input).
std::size_t maxDecodedLength();

// Decodes the text form. An empty input fails; input that ends before the end code gives the empty text; a code
// beyond the dictionary fails; so does a text that would grow past maxLength code units, before its memory is taken.
Result<std::u16string> decompressFromUtf16(std::u16string_view compressed, std::size_t maxLength = maxDecodedLength());

// The decoder fed from a whole compressed text (UTF-8, as a file holds it) that hands out the decoded text piece by
// piece, so a large text never sits decoded in memory. Its dictionary keeps each entry as (entry before it, last
// unit): about 12 bytes per code read, bounded by the compressed input, not by the decoded output.
class StreamDecompressor {
 public:
  enum class State {
    Running,
    Ended,      // the end code was read
    Empty,      // the end code came first: the text decodes to nothing
    Truncated,  // the input ran out before the end code
    Malformed,  // a code beyond the dictionary, or an empty input
    TooLong,    // the decoded text would pass maxUnits
  };

  StreamDecompressor(std::string_view compressedUtf8, std::size_t maxUnits);
  // Appends the next decoded piece to out; false once the stream has ended or failed (see state()).
  bool next(std::u16string& out);
  State state() const { return state_; }
  std::size_t decodedUnits() const { return decoded_; }

 private:
  struct Entry {
    std::int32_t previous;  // the entry this one extends, -1 for a single unit
    char16_t last;
    char16_t first;
    std::uint32_t length;
  };
  std::uint32_t readBits(int width);
  char16_t nextUnit();
  void append(std::int32_t code, std::u16string& out);
  void countDown();

  std::string_view input_;
  std::size_t position_ = 0;       // byte position of the next unit in input_
  char16_t pendingLow_ = 0;        // second unit of a code point above U+FFFF
  bool exhausted_ = false;
  std::int32_t unitValue_ = 0;
  std::int32_t bitPosition_ = 0;
  std::size_t maxUnits_;
  std::size_t decoded_ = 0;
  std::vector<Entry> dictionary_;
  std::int32_t w_ = -1;
  int width_ = 3;
  std::int64_t enlargeIn_ = 4;
  State state_ = State::Running;
};

}  // namespace varlune::store::lz
