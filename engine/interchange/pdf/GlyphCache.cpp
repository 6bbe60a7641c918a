#include "engine/interchange/pdf/GlyphCache.hpp"

#include "engine/common/Text.hpp"
#include "engine/interchange/pdf/FallbackFont.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <map>
#include <memory>

namespace varlune::interchange::pdf {
namespace {

// The script font's advance, the width of one column: every glyph of the family advances 600/1000 em.
double columnEm() { return geometry::page("CHAR_WIDTH") / geometry::page("FONT_SIZE"); }

}  // namespace

GlyphCache::GlyphCache(const FontFaces& faces) : faces_(faces) {}

GlyphInfo GlyphCache::lookUp(FaceStyle style, char32_t character) const {
  FT_Face face = faces_.ft(style);
  if (const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(character)); glyph != 0) {
    FT_Fixed advance = 0;
    const bool measured = FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0 && face->units_per_EM > 0;
    return GlyphInfo{faces_[style], glyph,
                     measured ? static_cast<double>(advance) / face->units_per_EM : columnEm()};
  }
  // The fallback face's glyph advances as that face says (an ideograph one em, less than the two columns the
  // page model counted for it), but never further than its columns, so a line never reaches past its width.
  if (const FallbackGlyph fallback = fallbackGlyph(character); fallback.face != nullptr) {
    return GlyphInfo{fallback.face, fallback.glyph,
                     std::min(fallback.advance, columnEm() * text::columnWidth(character))};
  }
  return GlyphInfo{faces_[style], 0, columnEm()};  // no installed font has it: the script font's empty box
}

const GlyphInfo& GlyphCache::glyph(FaceStyle style, char32_t character) {
  StyleGlyphs& glyphs = styles_[static_cast<std::size_t>(style)];
  if (character < 128) {
    if (!glyphs.asciiKnown[character]) {
      glyphs.ascii[character] = lookUp(style, character);
      glyphs.asciiKnown[character] = true;
    }
    return glyphs.ascii[character];
  }
  if (const auto found = glyphs.others.find(character); found != glyphs.others.end()) return found->second;
  return glyphs.others.emplace(character, lookUp(style, character)).first->second;
}

double GlyphCache::layout(FaceStyle style, std::string_view content, std::vector<GlyphRun>& runs) {
  runs.clear();
  double x = 0;
  for (std::size_t pos = 0; pos < content.size();) {
    std::size_t length = 0;
    const char32_t character = text::decodeAt(content, pos, length);
    const GlyphInfo& info = glyph(style, character);
    if (runs.empty() || runs.back().face != info.face) runs.push_back(GlyphRun{info.face, {}});
    GlyphRun& run = runs.back();
    run.glyphs.push_back(PlacedGlyph{info.glyph, x, info.advance, character});
    x += info.advance;
    pos += length;
  }
  return x;
}

double GlyphCache::advance(FaceStyle style, std::string_view content) {
  double x = 0;
  for (std::size_t pos = 0; pos < content.size();) {
    std::size_t length = 0;
    x += glyph(style, text::decodeAt(content, pos, length)).advance;
    pos += length;
  }
  return x;
}

GlyphCache& glyphCacheFor(const FontFaces& faces) {
  static auto* caches = new std::map<cairo_font_face_t*, std::unique_ptr<GlyphCache>>();  // kept for the process
  auto& cache = (*caches)[faces[FaceStyle::Normal]];
  if (!cache) cache = std::make_unique<GlyphCache>(faces);
  return *cache;
}

}  // namespace varlune::interchange::pdf
