// The objects that embed one face in a PDF for the glyphs a document printed with it: a composite font that names
// glyphs by their two-byte ids (Identity-H), its descendant TrueType font with the width of every printed glyph,
// the font descriptor, the subset font program and a ToUnicode map, so that the text can be searched and copied.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/interchange/pdf/FaceFiles.hpp"
#include "engine/interchange/pdf/PdfObjects.hpp"

#include <cstdint>
#include <vector>

namespace varlune::interchange::pdf {

// A glyph as the pages printed it, by glyph id.
struct UsedGlyph {
  bool used = false;
  double advance = 0;  // in em, as the pages placed it
  char32_t character = 0;
};

// Writes the objects; fontNumber is the number the pages' resources already give the font. Fails when the font
// file cannot be read or is not a TrueType font.
Status writeEmbeddedFont(PdfObjects& objects, int fontNumber, const FaceFile& face,
                         const std::vector<UsedGlyph>& glyphs);

}  // namespace varlune::interchange::pdf
