// The glyphs that print a text: each character's glyph in the face of its style, or in the fallback face when the
// script font has none, with its advance. Looked up once per character and style and kept, so that drawing a
// page is a walk over arrays instead of a font lookup per character, and handed to cairo's glyph API in runs of
// one face each. cairo maps every glyph back to its character through the face's character map, so the PDF's
// text can still be searched and copied.
#pragma once

#include "engine/interchange/pdf/FontFaces.hpp"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varlune::interchange::pdf {

struct GlyphInfo {
  cairo_font_face_t* face = nullptr;
  std::uint32_t glyph = 0;
  double advance = 0;  // in em
};

// Consecutive glyphs of one face, placed from x = 0 at 1 em; the caller scales and moves them.
struct GlyphRun {
  cairo_font_face_t* face = nullptr;
  std::vector<cairo_glyph_t> glyphs;
};

class GlyphCache {
 public:
  explicit GlyphCache(const FontFaces& faces);

  const GlyphInfo& glyph(FaceStyle style, char32_t character);
  // The runs of a text in a style, and its advance in em. Spaces take their room but get no glyph.
  double layout(FaceStyle style, std::string_view text, std::vector<GlyphRun>& runs);
  // The advance of a text in em.
  double advance(FaceStyle style, std::string_view text);

 private:
  struct StyleGlyphs {
    std::array<GlyphInfo, 128> ascii{};
    std::array<bool, 128> asciiKnown{};
    std::unordered_map<char32_t, GlyphInfo> others;
  };
  GlyphInfo lookUp(FaceStyle style, char32_t character) const;

  FontFaces faces_;
  std::array<StyleGlyphs, 4> styles_;
};

// The process's glyph cache for the faces of a folder. Callers hold the drawing lock.
GlyphCache& glyphCacheFor(const FontFaces& faces);

}  // namespace varlune::interchange::pdf
