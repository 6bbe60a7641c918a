/*
 * Writes one face as a composite PDF font: a subset of its TrueType program and the objects that
 * describe it. The glyphs in use come from the code table filled during drawing, and the widths,
 * the glyph map and the ToUnicode map are built from that same table, so they agree on each CID.
 * The font file is loaded and subset first, so that a failure there returns before this code
 * reserves or writes an object.
 */
#include "engine/interchange/pdf/EmbeddedFont.hpp"

#include "engine/interchange/pdf/MappedFile.hpp"
#include "engine/interchange/pdf/TrueTypeSubset.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

namespace varlune::interchange::pdf {
namespace {

// Font descriptor flags: fixed pitch, symbolic (the face has glyphs outside the standard Latin set), italic.
constexpr int kFixedPitch = 1;
constexpr int kSymbolic = 4;
constexpr int kItalic = 64;
// A stem width for readers that synthesise a face; the embedded program makes it unused.
constexpr int kStemV = 80;
// ToUnicode entries per beginbfchar block, the most a CMap block may hold.
constexpr std::size_t kCMapBlock = 100;

// The PostScript name, with only the characters a PDF name takes without escapes.
std::string postScriptName(FT_Face face) {
  // FreeType returns null for a face without such a name. That case, and a name that loses all its
  // characters below, ends as "Font".
  const char* name = FT_Get_Postscript_Name(face);
  std::string out;
  for (const char* c = name ? name : ""; *c; c++) {
    if (*c > 32 && *c < 127 && std::string_view("()<>[]{}/%#").find(*c) == std::string_view::npos) out.push_back(*c);
  }
  return out.empty() ? "Font" : out;
}

// Six capitals that tell this subset from other subsets of the same face, as PDF asks of a subset's name; drawn
// from the printed glyphs, so the same pages give the same name.
std::string subsetTag(const std::vector<std::uint16_t>& glyphs) {
  // Order counts as well as content, and the glyphs arrive in CID order. Unsigned overflow wraps,
  // so the result is the same on every platform.
  std::uint32_t hash = 2166136261u;
  for (const std::uint16_t g : glyphs) hash = (hash ^ g) * 16777619u;
  std::string tag;
  // Base 26 digits, lowest first: a hash of 27 gives "BBAAAA".
  for (int k = 0; k < 6; k++, hash /= 26) tag.push_back(static_cast<char>('A' + hash % 26));
  return tag;
}

// Converts font units to PDF glyph units: 1024 in a face of 2048 units per em gives half of
// kGlyphUnitsPerEm. The parameter is a double, so the division keeps its fraction.
std::string scaled(FT_Face face, double units) {
  std::string out;
  appendNumber(out, units * kGlyphUnitsPerEm / face->units_per_EM);
  return out;
}

// Groups neighbouring CIDs in use under the first one's number: CIDs 3, 4 and 7, each 600 wide,
// give "[3[600 600]7[600]]". Unused CIDs are left out and end a group.
std::string widths(const std::vector<CodedGlyph>& cids) {
  std::string out = "[";
  for (std::size_t cid = 0; cid < cids.size(); cid++) {
    if (!cids[cid].used) continue;
    if (cid == 0 || !cids[cid - 1].used) out.append(std::to_string(cid)).append("[");
    else out.push_back(' ');
    appendNumber(out, cids[cid].advance * kGlyphUnitsPerEm);
    if (cid + 1 == cids.size() || !cids[cid + 1].used) out.append("]");
  }
  return out + "]";
}

// Two bytes a CID, big-endian: the glyph id it prints.
std::string cidToGlyphMap(const std::vector<CodedGlyph>& cids) {
  std::string map;
  map.reserve(2 * cids.size());
  // Unused CIDs get an entry too, because a reader finds an entry at byte 2 * CID; skipping one
  // would shift all later glyphs.
  for (const CodedGlyph& coded : cids) {
    map.push_back(static_cast<char>(coded.glyph >> 8));
    map.push_back(static_cast<char>(coded.glyph & 0xFF));
  }
  return map;
}

std::string toUnicodeMap(const std::vector<CodedGlyph>& cids) {
  std::vector<std::size_t> used;
  for (std::size_t cid = 0; cid < cids.size(); cid++) {
    if (cids[cid].used) used.push_back(cid);
  }
  std::string map =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n/CMapName/Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n" + FontCodes::codespaceRanges();
  for (std::size_t start = 0; start < used.size(); start += kCMapBlock) {
    const std::size_t end = std::min(used.size(), start + kCMapBlock);
    // The count must match the entries that follow: 250 CIDs make blocks of 100, 100 and 50.
    map.append(std::to_string(end - start)).append(" beginbfchar\n");
    for (std::size_t k = start; k < end; k++) {
      const char32_t c = cids[used[k]].character;
      map.append("<").append(FontCodes::hexCode(used[k])).append("><");
      if (c > 0xFFFF) {  // a surrogate pair
        // The map holds UTF-16, so U+1F600 leaves 0xF600 after the subtraction and is written as
        // D83D DE00.
        appendHex(map, 0xD800 + ((c - 0x10000) >> 10), 4);
        appendHex(map, 0xDC00 + ((c - 0x10000) & 0x3FF), 4);
      } else {
        appendHex(map, c, 4);
      }
      map.append(">\n");
    }
    map.append("endbfchar\n");
  }
  return map + "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
}

}  // namespace

// Call this once all text is drawn: a glyph coded later would be missing from the subset and the
// maps. The caller reserves fontNumber and encodingNumber, and writes the encoding itself.
Status writeEmbeddedFont(PdfObjects& objects, int fontNumber, int encodingNumber, const FaceFile& face,
                         const FontCodes& codes) {
  const std::vector<CodedGlyph>& cids = codes.byCid();
  std::vector<std::uint16_t> printed;
  for (const CodedGlyph& coded : cids) {
    if (coded.used) printed.push_back(static_cast<std::uint16_t>(coded.glyph));
  }
  const auto file = MappedFile::open(face.path);
  if (!file) return Status::failure("Failed to load font: " + face.path + " (" + file.error() + ")");
  // The glyph map written below holds the face's own glyph ids, so the subset has to keep its
  // glyphs at those ids.
  const Result<std::string> program = subsetTrueType((*file)->bytes(), face.index, printed);
  if (!program) return Status::failure("Failed to embed font: " + face.path + " (" + program.error() + ")");

  FT_Face ft = face.ft;
  const std::string name = "/" + subsetTag(printed) + "+" + postScriptName(ft);
  // The flags are bits: an italic fixed-pitch face gets 4 + 1 + 64 = 69.
  int flags = kSymbolic;
  if (FT_IS_FIXED_WIDTH(ft)) flags |= kFixedPitch;
  if (ft->style_flags & FT_STYLE_FLAG_ITALIC) flags |= kItalic;
  double italicAngle = 0;
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST))) {
    // The table stores the angle as 16.16 fixed point, so -786432 is -12 degrees. Without the
    // table the angle stays 0.
    italicAngle = static_cast<double>(post->italicAngle) / 65536.0;
  }
  double capHeight = ft->ascender;
  // The cap height field exists from version 2 of the table on; for older or absent tables the
  // ascender stands in.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version >= 2) {
    capHeight = os2->sCapHeight;
  }

  // Numbers are reserved before anything is written because objects refer ahead: the descendant
  // font names the glyph map, which is written after it.
  const int fontProgram = objects.reserve();
  const int descriptor = objects.reserve();
  const int descendant = objects.reserve();
  const int toUnicode = objects.reserve();
  const int glyphMap = objects.reserve();
  // Length1 is the size of the font program before any stream compression.
  objects.stream(fontProgram, "/Length1 " + std::to_string(program->size()), *program);
  std::string angle;
  appendNumber(angle, italicAngle);
  objects.object(descriptor, "<</Type/FontDescriptor/FontName" + name + "/Flags " + std::to_string(flags) +
                                 "/FontBBox[" + scaled(ft, ft->bbox.xMin) + " " + scaled(ft, ft->bbox.yMin) + " " +
                                 scaled(ft, ft->bbox.xMax) + " " + scaled(ft, ft->bbox.yMax) + "]/ItalicAngle " +
                                 angle + "/Ascent " + scaled(ft, ft->ascender) + "/Descent " +
                                 scaled(ft, ft->descender) + "/CapHeight " + scaled(ft, capHeight) + "/StemV " +
                                 std::to_string(kStemV) + "/FontFile2 " + reference(fontProgram) + ">>");
  objects.object(descendant, "<</Type/Font/Subtype/CIDFontType2/BaseFont" + name +
                                 "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
                                 reference(descriptor) + "/CIDToGIDMap " + reference(glyphMap) + "/W" +
                                 widths(cids) + ">>");
  objects.stream(glyphMap, "", cidToGlyphMap(cids));
  objects.stream(toUnicode, "", toUnicodeMap(cids));
  // The top font takes the number the caller already holds, so page resources can refer to it. It
  // ties the shared encoding, which turns codes into CIDs, to the descendant font that draws them.
  objects.object(fontNumber, "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding " +
                                 reference(encodingNumber) + "/DescendantFonts[" +
                                 reference(descendant) + "]/ToUnicode " + reference(toUnicode) + ">>");
  return ok();
}

}  // namespace varlune::interchange::pdf
