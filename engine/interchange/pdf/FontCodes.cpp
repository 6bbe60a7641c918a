/*
 * Assigns codes while page text is written and afterwards describes them to PDF readers. Appending
 * picks a CID, records the glyph under it on first use and writes the code's bytes, while the
 * static methods spell out the same two ranges as CMap text. Both sides work from the same three
 * constants, so a change to one moves the codes and their description together.
 */
#include "engine/interchange/pdf/FontCodes.hpp"

#include "engine/interchange/pdf/PdfObjects.hpp"

namespace varlune::interchange::pdf {

// Takes raw bytes, so halves of two-byte codes are escaped as well: code 0x8028 ends in the byte
// of an opening parenthesis and gets a backslash before that byte.
void appendLiteral(std::string& out, char byte) {
  if (byte == '(' || byte == ')' || byte == '\\') {
    out.push_back('\\');
  } else if (byte == '\r') {
    out.append("\\r");
    return;
  }
  out.push_back(byte);
}

bool FontCodes::append(std::string& text, std::uint32_t glyph, char32_t character, double advance) {
  std::size_t cid = 0;
  if (character < kOneByteCodes) {
    cid = character;
  } else if (glyph < twoByteCodes_.size() && twoByteCodes_[glyph] != 0) {
    cid = kOneByteCodes + (twoByteCodes_[glyph] - kFirstTwoByteCode);
  } else {
    // Refuses before the text is touched. The table starts with 128 entries and stops at 128 +
    // 32768, so the last code is 0xFFFF and still fits 16 bits.
    if (glyph >= twoByteCodes_.size() || byCid_.size() >= kOneByteCodes + kTwoByteCodes) return false;
    cid = byCid_.size();
    twoByteCodes_[glyph] = static_cast<std::uint16_t>(kFirstTwoByteCode + (cid - kOneByteCodes));
    byCid_.emplace_back();
  }
  CodedGlyph& coded = byCid_[cid];
  // The first use fixes glyph, advance and character for the CID; later uses with other values get
  // the recorded advance back through lastAdvance_.
  if (!coded.used) coded = CodedGlyph{true, glyph, advance, character};
  lastAdvance_ = coded.advance;
  if (cid < kOneByteCodes) {
    appendLiteral(text, static_cast<char>(cid));
  } else {
    // The third glyph given a two-byte code has CID 130, hence code 0x8002, written high byte
    // first as 80 02.
    const std::size_t code = kFirstTwoByteCode + (cid - kOneByteCodes);
    appendLiteral(text, static_cast<char>(code >> 8));
    appendLiteral(text, static_cast<char>(code & 0xFF));
  }
  return true;
}

std::string FontCodes::hexCode(std::size_t cid) {
  std::string hex;
  if (cid < kOneByteCodes) appendHex(hex, static_cast<unsigned>(cid), 2);
  else appendHex(hex, static_cast<unsigned>(kFirstTwoByteCode + (cid - kOneByteCodes)), 4);
  return hex;
}

// The ranges come out as 00 to 7F and 8000 to FFFF. Their first bytes do not overlap, so a reader
// knows from the first byte whether a second follows.
std::string FontCodes::codespaceRanges() {
  return "2 begincodespacerange\n<" + hexCode(0) + "><" + hexCode(kOneByteCodes - 1) + ">\n<" + hexCode(kOneByteCodes) +
         "><" + hexCode(kOneByteCodes + kTwoByteCodes - 1) + ">\nendcodespacerange\n";
}

std::string FontCodes::encodingCMap() {
  return std::string("/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>def\n/CMapName/") +
         kEncodingName + " def\n/CMapType 1 def\n" + codespaceRanges() + "2 begincidrange\n<" + hexCode(0) + "><" +
         hexCode(kOneByteCodes - 1) + ">0\n<" + hexCode(kOneByteCodes) + "><" +
         hexCode(kOneByteCodes + kTwoByteCodes - 1) + ">" + std::to_string(kOneByteCodes) +
         "\nendcidrange\nendcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
}

}  // namespace varlune::interchange::pdf
