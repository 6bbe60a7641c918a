// The codes the page text names a face's glyphs by. A character below 128 is its own one-byte code; any other
// glyph gets a two-byte code from 0x8000 up in the order the document first prints it. The text of a Latin script
// thus costs a byte a character (a third of what two-byte glyph ids in hex would, which is most of what the file
// compresses) and reads as itself in the content stream. Readers decode the codes with the encoding CMap that
// this file writes, mapping both ranges to CIDs: code c (below 128) is CID c, code 0x8000 + k is CID 128 + k.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varlune::interchange::pdf {

struct CodedGlyph {
  bool used = false;
  std::uint32_t glyph = 0;
  double advance = 0;  // in em, as the pages placed it
  char32_t character = 0;
};

class FontCodes {
 public:
  explicit FontCodes(std::size_t glyphCount) : twoByteCodes_(glyphCount, 0), byCid_(kOneByteCodes) {}

  // Appends the code of a glyph to a text, assigning it on first use; false when the face has no code left.
  bool append(std::string& text, std::uint32_t glyph, char32_t character, double advance);
  // The advance the codes' widths give the glyph last appended, in em.
  double lastAdvance() const { return lastAdvance_; }

  // Every CID in use, by CID.
  const std::vector<CodedGlyph>& byCid() const { return byCid_; }

  // The code of a CID, as the ToUnicode map writes it ("41" or "8000").
  static std::string hexCode(std::size_t cid);
  // The two ranges of codes, as a CMap declares them.
  static std::string codespaceRanges();
  // The encoding CMap that maps both ranges of codes to CIDs.
  static std::string encodingCMap();
  static constexpr const char* kEncodingName = "VarluneMixed-H";

 private:
  static constexpr std::size_t kOneByteCodes = 128;
  static constexpr std::size_t kFirstTwoByteCode = 0x8000;
  static constexpr std::size_t kTwoByteCodes = 0x8000;

  std::vector<std::uint16_t> twoByteCodes_;  // by glyph id; 0 before first use
  std::vector<CodedGlyph> byCid_;
  double lastAdvance_ = 0;
};

// Appends bytes to a literal string's text: parentheses and backslashes escaped, a carriage return as \r (a raw one
// would read as a line feed).
void appendLiteral(std::string& out, char byte);

}  // namespace varlune::interchange::pdf
