// A TrueType font program cut down to the glyphs a document prints, for embedding in a PDF.
//
// Glyph ids are kept: a glyph the document does not print keeps its place but loses its outline, so the page text
// names glyphs by their ids in the whole font and the metrics tables stay as they are. Only the tables a PDF reader
// needs to draw glyphs by id are kept (head, hhea, maxp, hmtx, loca, glyf and the hinting programs); character
// maps, names and layout tables are left out, since the PDF carries its own maps. A composite glyph brings the
// glyphs it is built from. The font may be one face of a collection (.ttc).
#pragma once

#include "engine/common/Result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::pdf {

// The font of the face at faceIndex in a font file, with only the outlines of the given glyphs (and of glyph 0,
// which readers draw for a missing glyph). Fails with the reason when the file is not a TrueType font with
// TrueType outlines.
Result<std::string> subsetTrueType(std::string_view file, int faceIndex, const std::vector<std::uint16_t>& glyphs);

}  // namespace varlune::interchange::pdf
