/*
 * Cuts a font down in three steps: readTables finds the tables as views into the caller's bytes,
 * glyphOffsets checks where each outline lies, and subsetTrueType gathers the wanted glyphs with
 * their components and writes a new font file. The new glyf, loca and head replace the old views
 * in Font, so the writing loops treat all tables alike. Font numbers are big-endian, and the read
 * helpers check no bounds, so size checks have to come before the reads.
 */
#include "engine/interchange/pdf/TrueTypeSubset.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace varlune::interchange::pdf {
namespace {

using Tag = std::uint32_t;

// Packs the four letters high byte first, as read32 reads them, so that the two compare equal. The
// array size lets only four-letter names compile, hence the space in "cvt ".
constexpr Tag tag(const char (&name)[5]) {
  return static_cast<Tag>(name[0]) << 24 | static_cast<Tag>(name[1]) << 16 | static_cast<Tag>(name[2]) << 8 |
         static_cast<Tag>(name[3]);
}

// The tables a reader needs to draw glyphs by id, in the order of their tags (the table directory is sorted).
constexpr std::array<Tag, 9> kKeptTables{tag("cvt "), tag("fpgm"), tag("glyf"), tag("head"), tag("hhea"),
                                         tag("hmtx"), tag("loca"), tag("maxp"), tag("prep")};
constexpr std::array<Tag, 6> kRequiredTables{tag("glyf"), tag("head"), tag("hhea"), tag("hmtx"), tag("loca"),
                                             tag("maxp")};

// Offsets inside the tables this file reads or rewrites.
constexpr std::size_t kHeadChecksumAdjustment = 8;
constexpr std::size_t kHeadIndexToLocFormat = 50;
constexpr std::size_t kHeadSize = 54;
constexpr std::size_t kMaxpNumGlyphs = 4;
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;

// Composite glyph component flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHasScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHasXYScale = 0x0040;
constexpr std::uint16_t kHasTwoByTwo = 0x0080;

// The casts to unsigned char keep a byte above 127 from being sign-extended into the high bits.
std::uint16_t read16(std::string_view data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) << 8 | static_cast<unsigned char>(data[at + 1]));
}
std::uint32_t read32(std::string_view data, std::size_t at) {
  return static_cast<std::uint32_t>(read16(data, at)) << 16 | read16(data, at + 2);
}
void put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value >> 16));
  put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
}
void write32At(std::string& out, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; k++) out[at + k] = static_cast<char>(value >> (24 - 8 * k));
}
void padTo4(std::string& out) { out.append((4 - out.size() % 4) % 4, '\0'); }

// Adds up the big-endian 32-bit words, wrapping on overflow. A short tail is filled with zeros, as
// padTo4 does in the file: a lone last byte of 12 hex counts as 12000000 hex.
std::uint32_t checksum(std::string_view data) {
  std::uint32_t sum = 0;
  std::size_t at = 0;
  for (; at + 4 <= data.size(); at += 4) sum += read32(data, at);
  if (at < data.size()) {
    std::array<char, 4> tail{};
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(), tail.begin());
    sum += read32(std::string_view(tail.data(), 4), 0);
  }
  return sum;
}

struct Font {
  std::array<std::optional<std::string_view>, kKeptTables.size()> tables;
  // Only for a kept table that is present, as the optional is dereferenced unchecked. Once
  // readTables succeeds, this holds for the required ones.
  std::string_view& operator[](Tag t) { return *tables[index(t)]; }
  bool has(Tag t) const { return tables[index(t)].has_value(); }
  static std::size_t index(Tag t) {
    return static_cast<std::size_t>(std::find(kKeptTables.begin(), kKeptTables.end(), t) - kKeptTables.begin());
  }
};

Result<Font> readTables(std::string_view file, int faceIndex) {
  using R = Result<Font>;
  std::size_t start = 0;
  if (file.size() >= 12 && read32(file, 0) == tag("ttcf")) {
    const std::uint32_t faces = read32(file, 8);
    if (faceIndex < 0 || static_cast<std::uint32_t>(faceIndex) >= faces || file.size() < 16 + 4 * faces) {
      return R::failure("no face " + std::to_string(faceIndex) + " in the font collection");
    }
    start = read32(file, 12 + 4 * static_cast<std::size_t>(faceIndex));
  }
  if (file.size() < start + 12) return R::failure("not a font file");
  const std::uint32_t version = read32(file, start);
  if (version == tag("OTTO")) return R::failure("the font has CFF outlines, not TrueType ones");
  if (version != 0x00010000 && version != tag("true")) return R::failure("not a TrueType font");
  const std::size_t count = read16(file, start + 4);
  if (file.size() < start + 12 + 16 * count) return R::failure("the font's table directory is cut short");
  Font font;
  for (std::size_t k = 0; k < count; k++) {
    const std::size_t record = start + 12 + 16 * k;
    const Tag name = read32(file, record);
    // Table offsets count from the start of the file, in a collection too, so start is not added.
    const std::size_t offset = read32(file, record + 8);
    const std::size_t length = read32(file, record + 12);
    // Applies to every record, even one whose table is then dropped. The subtraction cannot wrap,
    // as offset + length could with a 32-bit size_t.
    if (offset > file.size() || length > file.size() - offset) return R::failure("a font table lies outside the file");
    const std::size_t slot = Font::index(name);
    // For a tag that is not kept, index gives the array's size. If a tag occurs twice, the last
    // record wins.
    if (slot < kKeptTables.size()) font.tables[slot] = file.substr(offset, length);
  }
  for (const Tag required : kRequiredTables) {
    if (!font.has(required)) return R::failure("the font lacks a table it needs to draw its glyphs");
  }
  if (font[tag("head")].size() < kHeadSize || font[tag("maxp")].size() < kMaxpNumGlyphs + 2) {
    return R::failure("the font's head or maxp table is cut short");
  }
  return font;
}

// Where each glyph's outline lies in glyf, as numGlyphs + 1 offsets.
Result<std::vector<std::uint32_t>> glyphOffsets(Font& font, std::size_t glyphCount) {
  using R = Result<std::vector<std::uint32_t>>;
  const bool longOffsets = read16(font[tag("head")], kHeadIndexToLocFormat) != 0;
  const std::string_view loca = font[tag("loca")];
  // There is one entry more than there are glyphs, since a glyph ends where the next begins: 3
  // glyphs take 16 bytes with long offsets and 8 with short ones.
  if (loca.size() < (glyphCount + 1) * (longOffsets ? 4 : 2)) return R::failure("the font's loca table is cut short");
  std::vector<std::uint32_t> offsets(glyphCount + 1);
  for (std::size_t g = 0; g <= glyphCount; g++) {
    // Short offsets are stored halved: 100 stands for byte 200.
    offsets[g] = longOffsets ? read32(loca, 4 * g) : 2u * read16(loca, 2 * g);
  }
  const std::size_t glyfSize = font[tag("glyf")].size();
  for (std::size_t g = 0; g < glyphCount; g++) {
    // Together the two tests give each outline a length of zero or more inside glyf, which the
    // substr in subsetTrueType relies on.
    if (offsets[g] > offsets[g + 1] || offsets[g + 1] > glyfSize) return R::failure("a glyph lies outside glyf");
  }
  return offsets;
}

// The glyphs a composite outline is built from.
void addComponents(std::string_view outline, std::vector<std::uint16_t>& found) {
  // A negative contour count marks a composite; a simple or empty outline has no components.
  if (outline.size() < 10 || static_cast<std::int16_t>(read16(outline, 0)) >= 0) return;
  std::size_t at = 10;
  for (;;) {
    if (at + 4 > outline.size()) return;
    const std::uint16_t flags = read16(outline, at);
    found.push_back(read16(outline, at + 2));
    // After the flags and glyph id come two arguments, as bytes or words, then an optional
    // transform of 2, 4 or 8 bytes. Word arguments with a single scale make 4 + 4 + 2 = 10 bytes.
    at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kHasScale) at += 2;
    else if (flags & kHasXYScale) at += 4;
    else if (flags & kHasTwoByTwo) at += 8;
    if (!(flags & kMoreComponents)) return;
  }
}

}  // namespace

Result<std::string> subsetTrueType(std::string_view file, int faceIndex, const std::vector<std::uint16_t>& glyphs) {
  using R = Result<std::string>;
  Result<Font> read = readTables(file, faceIndex);
  if (!read) return R::failure(read.error());
  Font& font = read.value();
  const std::size_t glyphCount = read16(font[tag("maxp")], kMaxpNumGlyphs);
  const Result<std::vector<std::uint32_t>> offsets = glyphOffsets(font, glyphCount);
  if (!offsets) return R::failure(offsets.error());
  const std::string_view glyf = font[tag("glyf")];
  const auto outline = [&](std::size_t g) { return glyf.substr((*offsets)[g], (*offsets)[g + 1] - (*offsets)[g]); };

  std::vector<bool> kept(glyphCount, false);
  std::vector<std::uint16_t> pending(glyphs);
  pending.push_back(0);
  while (!pending.empty()) {
    const std::uint16_t g = pending.back();
    pending.pop_back();
    // Components can be composites too, so they pass through the same list. Skipping kept glyphs
    // ends the loop even when composites refer to each other; ids beyond the font's count are
    // ignored.
    if (g >= glyphCount || kept[g]) continue;
    kept[g] = true;
    addComponents(outline(g), pending);
  }

  std::string newGlyf;
  std::string newLoca;
  for (std::size_t g = 0; g < glyphCount; g++) {
    // A dropped glyph gets the same offset as the one after it, which means no outline. If glyph 0
    // has 10 bytes and glyph 1 is dropped, the offsets run 0, 12, 12.
    put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    if (!kept[g]) continue;
    newGlyf.append(outline(g));
    padTo4(newGlyf);
  }
  put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
  std::string newHead(font[tag("head")]);
  write32At(newHead, kHeadChecksumAdjustment, 0);
  newHead[kHeadIndexToLocFormat] = 0;
  newHead[kHeadIndexToLocFormat + 1] = 1;  // long offsets
  // These are views of local strings, which must not change until out is written.
  font[tag("glyf")] = newGlyf;
  font[tag("loca")] = newLoca;
  font[tag("head")] = newHead;

  std::size_t count = 0;
  for (const auto& table : font.tables) count += table.has_value() ? 1 : 0;
  // The directory's search fields rest on the largest power of two within count: 9 tables give 8,
  // so 128, 3 and 16 are written.
  std::uint16_t power = 1, log2 = 0;
  while (power * 2u <= count) {
    power = static_cast<std::uint16_t>(power * 2);
    log2++;
  }
  std::string out;
  put32(out, 0x00010000);
  put16(out, static_cast<std::uint16_t>(count));
  put16(out, static_cast<std::uint16_t>(power * 16));
  put16(out, log2);
  put16(out, static_cast<std::uint16_t>(count * 16 - power * 16));
  std::size_t dataAt = out.size() + 16 * count;
  for (std::size_t k = 0; k < kKeptTables.size(); k++) {
    if (!font.tables[k]) continue;
    const std::string_view data = *font.tables[k];
    put32(out, kKeptTables[k]);
    put32(out, checksum(data));
    put32(out, static_cast<std::uint32_t>(dataAt));
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Rounds up as padTo4 does below, while the directory keeps the unpadded size. The data loop
    // must run in this same order for the offsets to hold.
    dataAt += (data.size() + 3) / 4 * 4;
  }
  std::size_t headAt = 0;
  for (std::size_t k = 0; k < kKeptTables.size(); k++) {
    if (!font.tables[k]) continue;
    if (kKeptTables[k] == tag("head")) headAt = out.size();
    out.append(*font.tables[k]);
    padTo4(out);
  }
  // Makes the words of the finished file, this field included, add up to kChecksumMagic modulo
  // 2^32. That works because the field was set to zero before the sum was taken.
  write32At(out, headAt + kHeadChecksumAdjustment, kChecksumMagic - checksum(out));
  return out;
}

}  // namespace varlune::interchange::pdf
