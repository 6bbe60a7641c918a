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
// caller takes the finished code units after each push, so the output never piles up.
//
// The format has no code that resets the dictionary, but nothing obliges a coder to use every entry: any stream of
// codes the decoder can follow decodes the same way. So over a long stream the coder may limit its dictionary to the
// codes made within a window (limitDictionary), and may write text that is already compressed unit by unit
// (pushLiteral). Its memory is then bounded by the window, and every code it writes is a single unit or one made
// within the window: a decoder that knows the window may forget older entries (StreamDecompressor::limitDictionary).
class StreamCompressor {
 public:
  StreamCompressor();
  ~StreamCompressor();
  StreamCompressor(const StreamCompressor&) = delete;
  StreamCompressor& operator=(const StreamCompressor&) = delete;

  // Call before the first push.
  void limitDictionary(std::size_t window);
  void push(std::u16string_view input);
  // Writes the input unit by unit (see above); mixes freely with push.
  void pushLiteral(std::u16string_view input);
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
// unit): about 12 bytes per code read, bounded by the compressed input, not by the decoded output. Told that the
// stream was written with a dictionary window (StreamCompressor::limitDictionary), it keeps only the entries of the
// window and the single units, so its memory is bounded by the window; a code outside them is then malformed.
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
  // May be called at any point of the decoding: the window holds from the start of the stream.
  void limitDictionary(std::size_t window);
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
  // The entry of a code, or null when the dictionary does not hold it (beyond it, or forgotten).
  const Entry* entryOf(std::int32_t code) const;
  void add(const Entry& entry);
  bool append(std::int32_t code, std::u16string& out);
  void countDown();

  std::string_view input_;
  std::size_t position_ = 0;       // byte position of the next unit in input_
  char16_t pendingLow_ = 0;        // second unit of a code point above U+FFFF
  bool exhausted_ = false;
  std::int32_t unitValue_ = 0;
  std::int32_t bitPosition_ = 0;
  std::size_t maxUnits_;
  std::size_t decoded_ = 0;
  std::vector<Entry> dictionary_;  // by code; with a window, a ring by code & ringMask_
  std::int32_t nextCode_ = 3;
  // With a window: the code each ring slot holds, and every single unit's code (they may be used at any time).
  std::size_t ringMask_ = 0;
  std::vector<std::int32_t> ringCodes_;
  std::vector<std::pair<std::int32_t, char16_t>> singles_;  // by code, ascending
  mutable Entry single_{-1, 0, 0, 0};
  std::int32_t w_ = -1;
  int width_ = 3;
  std::int64_t enlargeIn_ = 4;
  State state_ = State::Running;
};

}  // namespace varlune::store::lz
