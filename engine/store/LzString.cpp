// Invariants of the coder, which every reader of the format relies on:
//  1. Codes 0 and 1 announce a new 8-bit or 16-bit character, code 2 ends the data; dictionary codes start at 3.
//  2. Single characters receive their code when first seen, before they are announced, so the dictionary numbering
//     of encoder and decoder stays in step.
//  3. The width grows when the countdown reaches zero; announcing a character counts down once more than writing a
//     dictionary code.
//  4. The reference implementation keys its dictionary by plain object properties, where the string "__proto__"
//     can never become an entry. Its code is still spent. The encoder mirrors that, so outputs match bit for bit.
#include "engine/store/LzString.hpp"

#include "engine/common/Text.hpp"
#include "engine/config/Configuration.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varlune::store::lz {
// Pieces of the coder, with linkage of their own because the stream compressor, declared in the header, holds them.
namespace coder {

constexpr int kBitsPerUnit = 15;
constexpr std::u16string_view kUnreachableKey = u"__proto__";
constexpr std::uint32_t kUnitMask = (1u << kBitsPerUnit) - 1;

// Reverses the lowest `width` bits of value. The format writes a code least significant bit first into units that
// fill from their most significant bit, so a whole code goes in at once as its bits reversed.
std::uint32_t reverseBits(std::uint32_t value, int width) {
  value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
  value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
  value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
  value = __builtin_bswap32(value);
  return value >> (32 - width);
}

class BitWriter {
 public:
  explicit BitWriter(std::u16string& out) : out_(out) {}

  // Writes the lowest `width` bits of value (1 to 32), least significant first.
  void write(std::uint32_t value, int width) {
    pending_ = (pending_ << width) | reverseBits(value, width);
    count_ += width;
    while (count_ >= kBitsPerUnit) {
      count_ -= kBitsPerUnit;
      out_.push_back(static_cast<char16_t>(((pending_ >> count_) & kUnitMask) + 32));
    }
  }
  // Pads with zero bits until a unit is complete; a whole unit when the last one was just completed.
  void finish() {
    out_.push_back(static_cast<char16_t>(((pending_ << (kBitsPerUnit - count_)) & kUnitMask) + 32));
  }

 private:
  std::u16string& out_;
  std::uint64_t pending_ = 0;  // the lowest count_ bits are written but not yet in a unit
  int count_ = 0;
};

// The dictionary of strings longer than one character, keyed by (code of the string without its last unit, last
// unit): open addressing with linear probing over one flat array that stays at most three quarters full. The format
// never resets its dictionary, so over a long stream (a backup file) this table is most of the coder's memory.
class Dictionary {
 public:
  explicit Dictionary(std::size_t expectedEntries) {
    std::size_t capacity = 1024;
    while (capacity < 2 * expectedEntries) capacity *= 2;
    resize(capacity);
  }

  // The code of (prefix, unit), or -1.
  std::int32_t find(std::int32_t prefix, char16_t unit) const {
    const std::uint64_t k = key(prefix, unit);
    for (std::size_t i = slotOf(k);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.key == k) return slot.code;
      if (slot.key == 0) return -1;
    }
  }

  // Forgets every entry, keeping the table's size.
  void clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    size_ = 0;
  }

  // Adds an entry known to be absent.
  void add(std::int32_t prefix, char16_t unit, std::int32_t code) {
    if (4 * (size_ + 1) > 3 * slots_.size()) resize(2 * slots_.size());
    insert(key(prefix, unit), code);
    ++size_;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0 is free: every prefix code is at least 3
    std::int32_t code = 0;
  };

  static std::uint64_t key(std::int32_t prefix, char16_t unit) {
    return (static_cast<std::uint64_t>(prefix) << 16) | unit;
  }
  std::size_t slotOf(std::uint64_t k) const {
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void insert(std::uint64_t k, std::int32_t code) {
    std::size_t i = slotOf(k);
    while (slots_[i].key != 0) i = (i + 1) & mask_;
    slots_[i] = Slot{k, code};
  }
  void resize(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - __builtin_ctzll(capacity);
    for (const Slot& slot : old) {
      if (slot.key != 0) insert(slot.key, slot.code);
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t size_ = 0;
};

}  // namespace coder

using namespace coder;


// The coder's whole state, so that input may arrive in pieces: w, the width, the countdown and the dictionary carry
// over from one piece to the next, and the output is the same as for the whole input at once.
class Encoder {
 public:
  Encoder(std::u16string& out, std::size_t inputLength) : writer_(out), entries_(inputLength / 32) {
    for (auto& code : unreachablePrefix_) code = -1;
  }

  void run(std::u16string_view input) {
    push(input);
    finish();
  }

  void push(std::u16string_view input) {
    const char16_t* unit = input.data();
    const char16_t* const end = unit + input.size();
    if (unit != end && !started_) {
      started_ = true;
      codeOfCharacter(*unit);
      setW(*unit++);
    }
    for (; unit != end; ++unit) {
      const char16_t c = *unit;
      codeOfCharacter(c);
      const std::int32_t found = entries_.find(w_, c);
      if (found >= 0) {
        w_ = found;
        wIsCharacter_ = false;
        continue;
      }
      emitW();
      countDown();
      spend(true, c);
      setW(c);
    }
  }

  void finish() {
    if (started_) {
      emitW();
      countDown();
    }
    writer_.write(2, width_);
    writer_.finish();
  }

  // Writes each unit as its own single-unit code, without looking for or learning longer entries: for text that is
  // already compressed, where matching finds next to nothing and costs most of the time. The code each write spends
  // on the decoder's side (w + the unit) is spent here too, so both stay in step.
  void pushLiteral(std::u16string_view input) {
    for (const char16_t c : input) {
      codeOfCharacter(c);
      if (!started_) {
        started_ = true;
      } else {
        emitW();
        countDown();
        spend(false, c);
      }
      setW(c);
    }
  }

  // From now on the dictionary keeps only entries made within the last `window` codes: whenever the codes made since
  // it was last emptied reach the window, it is emptied again. Single units keep their codes. See StreamCompressor.
  void limitDictionary(std::int32_t window) { window_ = window; }

 private:
  void codeOfCharacter(char16_t c) {
    std::int32_t& code = characterCodes_[c];
    if (code != 0) return;
    code = nextCode_++;
    unannounced_[c] = 1;
    if (c == kUnreachableKey[0]) unreachablePrefix_[1] = code;
  }

  void setW(char16_t c) {
    w_ = characterCodes_[c];
    wIsCharacter_ = true;
    wCharacter_ = c;
  }

  void emitW() {
    if (wIsCharacter_ && unannounced_[wCharacter_]) {
      if (wCharacter_ < 256) {
        writer_.write(0, width_);
        writer_.write(wCharacter_, 8);
      } else {
        writer_.write(1, width_);
        writer_.write(wCharacter_, 16);
      }
      countDown();
      unannounced_[wCharacter_] = 0;
    } else {
      writer_.write(static_cast<std::uint32_t>(w_), width_);
    }
  }

  void countDown() {
    if (--enlargeIn_ == 0) {
      enlargeIn_ = std::int64_t{1} << width_;
      ++width_;
    }
  }

  // The code of w + c: learned, or only spent. Once the window is full the dictionary is emptied and this code is
  // spent too, so that no entry learned afterwards extends one from before (w is still an old entry here).
  void spend(bool learn, char16_t c) {
    if (window_ > 0 && nextCode_ - windowStart_ >= window_) {
      entries_.clear();
      for (std::size_t length = 2; length < kUnreachableKey.size(); ++length) unreachablePrefix_[length] = -1;
      windowStart_ = nextCode_;
      learn = false;
    }
    if (learn) {
      addEntry(w_, c);
    } else {
      ++nextCode_;
    }
  }

  void addEntry(std::int32_t prefix, char16_t c) {
    const std::int32_t code = nextCode_++;
    // Each proper prefix of kUnreachableKey has at most one code, so a few comparisons find whether this entry
    // extends one of them.
    for (std::size_t length = 1; length < kUnreachableKey.size(); ++length) {
      if (unreachablePrefix_[length] != prefix || kUnreachableKey[length] != c) continue;
      if (length + 1 == kUnreachableKey.size()) return;  // the code is spent, the entry never exists
      unreachablePrefix_[length + 1] = code;
      break;
    }
    entries_.add(prefix, c, code);
  }

  BitWriter writer_;
  std::vector<std::int32_t> characterCodes_ = std::vector<std::int32_t>(65536, 0);
  std::vector<std::uint8_t> unannounced_ = std::vector<std::uint8_t>(65536, 0);
  Dictionary entries_;
  // The code of each proper prefix of kUnreachableKey by its length, or -1 while it has none.
  std::int32_t unreachablePrefix_[kUnreachableKey.size()] = {};
  std::int32_t nextCode_ = 3;
  std::int32_t window_ = 0;  // 0: the dictionary is never emptied
  std::int32_t windowStart_ = 3;
  std::int32_t w_ = -1;
  bool wIsCharacter_ = false;
  char16_t wCharacter_ = 0;
  int width_ = 2;
  std::int64_t enlargeIn_ = 2;
  bool started_ = false;
};

namespace {

// Reads bits the way the reference decoder does: a unit past the end reads as zero bits, and units below 32 keep
// the two's-complement bits of their negative value.
class BitReader {
 public:
  explicit BitReader(std::u16string_view input) : input_(input), value_(unitValue(0)) {}

  std::uint32_t read(int width) {
    std::uint32_t bits = 0;
    for (int i = 0; i < width; ++i) {
      const bool bit = (value_ & position_) != 0;
      position_ >>= 1;
      if (position_ == 0) {
        position_ = kReset;
        value_ = unitValue(index_++);
      }
      if (bit) bits |= 1u << i;
    }
    return bits;
  }
  // True once reading has gone past the last unit.
  bool exhausted() const { return index_ > input_.size(); }

 private:
  static constexpr std::int32_t kReset = 1 << (kBitsPerUnit - 1);
  std::int32_t unitValue(std::size_t index) const {
    return index < input_.size() ? static_cast<std::int32_t>(input_[index]) - 32 : 0;
  }

  std::u16string_view input_;
  std::int32_t value_;
  std::int32_t position_ = kReset;
  std::size_t index_ = 1;
};

}  // namespace

StreamCompressor::StreamCompressor() : encoder_(std::make_unique<Encoder>(output_, 0)) {}
StreamCompressor::~StreamCompressor() = default;

void StreamCompressor::push(std::u16string_view input) { encoder_->push(input); }

void StreamCompressor::pushLiteral(std::u16string_view input) { encoder_->pushLiteral(input); }

void StreamCompressor::limitDictionary(std::size_t window) {
  encoder_->limitDictionary(static_cast<std::int32_t>(window));
}

void StreamCompressor::finish() {
  encoder_->finish();
  output_.push_back(u' ');
}

std::u16string StreamCompressor::takeOutput() {
  std::u16string taken;
  taken.swap(output_);
  return taken;
}

std::u16string compressToUtf16(std::u16string_view input) {
  std::u16string out;
  out.reserve(input.size() / 3 + 8);
  Encoder(out, input.size()).run(input);
  out.push_back(u' ');
  return out;
}

std::size_t maxDecodedLength() { return static_cast<std::size_t>(config::CONTENT_MAX_DECODED_UNITS); }

Result<std::u16string> decompressFromUtf16(std::u16string_view compressed, std::size_t maxLength) {
  const auto malformed = [] { return Result<std::u16string>::failure("Compressed content is malformed"); };
  const auto tooLong = [maxLength] {
    return Result<std::u16string>::failure("Compressed content decodes to more than " + std::to_string(maxLength) +
                                           " characters");
  };
  if (compressed.empty()) return malformed();
  BitReader reader(compressed);
  // Every dictionary entry is a stretch of the result: a new character is appended right after it is read, and
  // "w + first character of the entry" is w followed by the entry that is appended just after w. So entries are
  // (start, length) slices and no string is ever copied into the dictionary.
  struct Slice {
    std::size_t start;
    std::size_t length;
  };
  std::vector<Slice> dictionary(3, Slice{0, 0});
  std::u16string result;
  // Callers check the cap first, so the reserve never exceeds it.
  const auto appendSlice = [&result, maxLength](std::size_t start, std::size_t length) {
    if (result.capacity() < result.size() + length) {
      result.reserve(std::min(2 * (result.size() + length), maxLength));
    }
    result.append(result.data() + start, length);  // no reallocation, so the source stays valid
  };
  const auto wouldExceed = [&result, maxLength](std::size_t length) { return length > maxLength - result.size(); };

  const std::uint32_t first = reader.read(2);
  if (first == 2) return std::u16string();
  if (maxLength == 0) return tooLong();
  result.push_back(static_cast<char16_t>(reader.read(first == 0 ? 8 : 16)));
  dictionary.push_back(Slice{0, 1});
  Slice w{0, 1};
  int width = 3;
  std::int64_t enlargeIn = 4;
  const auto countDown = [&] {
    if (--enlargeIn == 0) {
      enlargeIn = std::int64_t{1} << width;
      ++width;
    }
  };

  while (true) {
    if (reader.exhausted()) return std::u16string();
    std::size_t code = reader.read(width);
    if (code == 2) return result;
    std::optional<char16_t> newCharacter;
    if (code <= 1) {
      newCharacter = static_cast<char16_t>(reader.read(code == 0 ? 8 : 16));
      code = dictionary.size();
      dictionary.push_back(Slice{result.size(), 1});  // filled by the append below
      enlargeIn -= 1;
      if (enlargeIn == 0) {
        enlargeIn = std::int64_t{1} << width;
        ++width;
      }
    }
    const std::size_t start = result.size();
    if (newCharacter) {
      if (wouldExceed(1)) return tooLong();
      result.push_back(*newCharacter);
    } else if (code < dictionary.size()) {
      if (wouldExceed(dictionary[code].length)) return tooLong();
      appendSlice(dictionary[code].start, dictionary[code].length);
    } else if (code == dictionary.size()) {
      if (wouldExceed(w.length + 1)) return tooLong();
      appendSlice(w.start, w.length);
      result.push_back(result[w.start]);
    } else {
      return malformed();
    }
    const Slice entry{start, result.size() - start};
    dictionary.push_back(Slice{w.start, w.length + 1});
    countDown();
    w = entry;
  }
}

StreamDecompressor::StreamDecompressor(std::string_view compressedUtf8, std::size_t maxUnits)
    : input_(compressedUtf8), maxUnits_(maxUnits) {
  // A file cut inside its last character ends before that character, like a file cut between two.
  std::size_t lead = input_.size();
  while (lead > 0 && input_.size() - lead < 4 && (static_cast<unsigned char>(input_[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const auto byte = static_cast<unsigned char>(input_[lead - 1]);
    const std::size_t expected = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (expected > input_.size() - lead + 1) input_ = input_.substr(0, lead - 1);
  }
  dictionary_.assign(3, Entry{-1, 0, 0, 0});
  if (input_.empty()) {
    state_ = State::Malformed;
    return;
  }
  unitValue_ = static_cast<std::int32_t>(nextUnit()) - 32;
  bitPosition_ = 1 << (kBitsPerUnit - 1);
}

// The units of the text as a script engine's string holds them: a code point above U+FFFF is two units.
char16_t StreamDecompressor::nextUnit() {
  if (pendingLow_ != 0) {
    const char16_t low = pendingLow_;
    pendingLow_ = 0;
    return low;
  }
  if (position_ >= input_.size()) {
    exhausted_ = true;
    return 32;  // reads as zero bits, like the reference decoder past the end
  }
  std::size_t length = 1;
  const char32_t c = text::decodeAt(input_, position_, length);
  position_ += length;
  if (c > 0xFFFF) {
    pendingLow_ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
  }
  return static_cast<char16_t>(c);
}

std::uint32_t StreamDecompressor::readBits(int width) {
  std::uint32_t bits = 0;
  for (int i = 0; i < width; ++i) {
    const bool bit = (unitValue_ & bitPosition_) != 0;
    bitPosition_ >>= 1;
    if (bitPosition_ == 0) {
      bitPosition_ = 1 << (kBitsPerUnit - 1);
      unitValue_ = static_cast<std::int32_t>(nextUnit()) - 32;
    }
    if (bit) bits |= 1u << i;
  }
  return bits;
}

void StreamDecompressor::countDown() {
  if (--enlargeIn_ == 0) {
    enlargeIn_ = std::int64_t{1} << width_;
    ++width_;
  }
}

void StreamDecompressor::limitDictionary(std::size_t window) {
  if (!ringCodes_.empty() || window == 0) return;
  std::size_t ring = 1024;
  while (ring < 2 * window + 16) ring *= 2;
  std::vector<Entry> kept(ring, Entry{-1, 0, 0, 0});
  ringCodes_.assign(ring, -1);
  ringMask_ = ring - 1;
  for (std::int32_t code = 3; code < nextCode_; ++code) {
    const Entry& entry = dictionary_[static_cast<std::size_t>(code)];
    if (entry.previous < 0) singles_.emplace_back(code, entry.last);
    if (static_cast<std::size_t>(nextCode_ - code) <= ring) {
      kept[static_cast<std::size_t>(code) & ringMask_] = entry;
      ringCodes_[static_cast<std::size_t>(code) & ringMask_] = code;
    }
  }
  dictionary_ = std::move(kept);
}

const StreamDecompressor::Entry* StreamDecompressor::entryOf(std::int32_t code) const {
  if (code < 3 || code >= nextCode_) return nullptr;
  if (ringCodes_.empty()) return &dictionary_[static_cast<std::size_t>(code)];
  const std::size_t slot = static_cast<std::size_t>(code) & ringMask_;
  if (ringCodes_[slot] == code) return &dictionary_[slot];
  // A single unit made before the window: its entry is its unit. Kept in a slot of its own for the caller.
  const auto found = std::lower_bound(singles_.begin(), singles_.end(), std::pair<std::int32_t, char16_t>{code, 0});
  if (found == singles_.end() || found->first != code) return nullptr;
  single_ = Entry{-1, found->second, found->second, 1};
  return &single_;
}

void StreamDecompressor::add(const Entry& entry) {
  if (ringCodes_.empty()) {
    dictionary_.push_back(entry);
  } else {
    const std::size_t slot = static_cast<std::size_t>(nextCode_) & ringMask_;
    dictionary_[slot] = entry;
    ringCodes_[slot] = nextCode_;
    if (entry.previous < 0) singles_.emplace_back(nextCode_, entry.last);
  }
  ++nextCode_;
}

// Writes the entry's units in place, from its last unit back along the entries it extends. False (the output as it
// was) when one of them is no longer held.
bool StreamDecompressor::append(std::int32_t code, std::u16string& out) {
  const Entry* entry = entryOf(code);
  if (entry == nullptr) return false;
  const std::uint32_t length = entry->length;
  const std::size_t start = out.size();
  out.resize(start + length);
  std::size_t at = out.size();
  for (std::int32_t c = code; c >= 0;) {
    const Entry* link = entryOf(c);
    if (link == nullptr || at == start) {
      out.resize(start);
      return false;
    }
    out[--at] = link->last;
    c = link->previous;
  }
  if (at != start) {
    out.resize(start);
    return false;
  }
  decoded_ += length;
  return true;
}

bool StreamDecompressor::next(std::u16string& out) {
  if (state_ != State::Running) return false;
  if (w_ < 0) {
    const std::uint32_t first = readBits(2);
    if (state_ != State::Running) return false;
    if (first == 2) {
      state_ = State::Empty;
      return false;
    }
    const auto c = static_cast<char16_t>(readBits(first == 0 ? 8 : 16));
    if (state_ != State::Running) return false;
    if (maxUnits_ == 0) {
      state_ = State::TooLong;
      return false;
    }
    add(Entry{-1, c, c, 1});
    w_ = 3;
    append(w_, out);
    return true;
  }
  // The reference decoder checks for the end of its input before each code.
  if (exhausted_) {
    state_ = State::Truncated;
    return false;
  }
  std::uint32_t code = readBits(width_);
  if (state_ != State::Running) return false;
  if (code == 2) {
    state_ = State::Ended;
    return false;
  }
  if (code <= 1) {
    const auto c = static_cast<char16_t>(readBits(code == 0 ? 8 : 16));
    if (state_ != State::Running) return false;
    code = static_cast<std::uint32_t>(nextCode_);
    add(Entry{-1, c, c, 1});
    countDown();
  }
  const Entry* previousEntry = entryOf(w_);
  if (previousEntry == nullptr || code > static_cast<std::uint32_t>(nextCode_)) {
    state_ = State::Malformed;
    return false;
  }
  const Entry previous = *previousEntry;
  std::uint32_t length = previous.length + 1;
  char16_t first = previous.first;
  if (code < static_cast<std::uint32_t>(nextCode_)) {
    const Entry* entry = entryOf(static_cast<std::int32_t>(code));
    if (entry == nullptr) {
      state_ = State::Malformed;
      return false;
    }
    length = entry->length;
    first = entry->first;
  }
  if (length > maxUnits_ - decoded_) {
    state_ = State::TooLong;
    return false;
  }
  // w + the first unit of the entry; for a code equal to the next free one, that new entry is the entry itself.
  add(Entry{w_, first, previous.first, previous.length + 1});
  if (!append(static_cast<std::int32_t>(code), out)) {
    state_ = State::Malformed;
    return false;
  }
  countDown();
  w_ = static_cast<std::int32_t>(code);
  return true;
}

}  // namespace varlune::store::lz
