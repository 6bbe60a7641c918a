// The face that prints a character the script font has no glyph for (Chinese, Japanese, Korean, ...): the font
// that fontconfig ranks first among those that cover the character, read with FreeType. Fontconfig starts only when
// a text first needs it, so a script in Latin letters never pays for reading the system's font list. Found faces
// are kept for the life of the process, one per font file, and so is each character's answer (none included).
#pragma once

#include <cstdint>

typedef struct _cairo_font_face cairo_font_face_t;

namespace varlune::interchange::pdf {

struct FallbackGlyph {
  cairo_font_face_t* face = nullptr;  // none when no installed font covers the character
  std::uint32_t glyph = 0;
  double advance = 0;  // in em
};

// Callers hold the drawing lock: the caches are not locked on their own.
FallbackGlyph fallbackGlyph(char32_t character);

}  // namespace varlune::interchange::pdf
