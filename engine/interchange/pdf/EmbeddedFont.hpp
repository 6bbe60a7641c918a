// The objects that embed one face in a PDF for the glyphs a document printed with it: a composite font whose codes
// (FontCodes) the shared encoding CMap turns into CIDs, its descendant TrueType font with the width of every
// printed CID and the map from CIDs to glyph ids, the font descriptor, the subset font program and a ToUnicode map,
// so that the text can be searched and copied.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/interchange/pdf/FaceFiles.hpp"
#include "engine/interchange/pdf/FontCodes.hpp"
#include "engine/interchange/pdf/PdfObjects.hpp"


namespace varlune::interchange::pdf {

// Writes the objects; fontNumber is the number the pages' resources already give the font, encodingNumber the
// number of the encoding CMap. Fails when the font file cannot be read or is not a TrueType font.
Status writeEmbeddedFont(PdfObjects& objects, int fontNumber, int encodingNumber, const FaceFile& face,
                         const FontCodes& codes);

}  // namespace varlune::interchange::pdf
