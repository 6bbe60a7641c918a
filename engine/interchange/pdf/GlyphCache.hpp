// The glyphs that print a text: each character's glyph in the face of its style, or in the fallback face when the
// script font has none, with its advance. Looked up once per character and style and kept, so that drawing a
// page is a walk over arrays instead of a font lookup per character, and handed to the PDF writer in runs of one
// face each. Every glyph keeps the character it prints, so that the PDF's text can be searched and copied.
#pragma once

#include "engine/interchange/pdf/FontFaces.hpp"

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

struct PlacedGlyph {
  std::uint32_t glyph = 0;
  double x = 0;        // in em from the start of the text, until the painter places it in points
  double advance = 0;  // in em
  char32_t character = 0;
};

// Consecutive glyphs of one face.
struct GlyphRun {
  cairo_font_face_t* face = nullptr;
  std::vector<PlacedGlyph> glyphs;
};

class GlyphCache {
 public:
  explicit GlyphCache(const FontFaces& faces);

  const GlyphInfo& glyph(FaceStyle style, char32_t character);
  // The runs of a text in a style, and its advance in em.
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
