/*
 * A character is answered from the first of three places that has it: the map of earlier answers,
 * the faces already loaded, and fontconfig's sorted list, whose chosen file is opened with
 * FreeType and wrapped for cairo. The last two paths end by storing their answer. All state sits
 * in one process-wide object, and a face once added to it is never taken out. Each newly loaded
 * face is also recorded with rememberFaceFile, which is how a PDF writer finds its font file
 * later.
 */
#include "engine/interchange/pdf/FallbackFont.hpp"

#include "engine/interchange/pdf/FaceFiles.hpp"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace varlune::interchange::pdf {
namespace {

// Only the address of this key matters: it tells cairo which piece of user data is meant.
cairo_user_data_key_t kFaceKey;

// Cairo calls this when the cairo face dies, so the FreeType face under it lives at least as long.
void releaseFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

struct LoadedFace {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
};

struct Fallbacks {
  FT_Library library = nullptr;
  bool fontconfigReady = false;
  std::map<std::pair<std::string, int>, LoadedFace> faces;  // by file and index in it; never released
  std::unordered_map<char32_t, FallbackGlyph> answers;
};

// FT_LOAD_NO_SCALE gives the advance in font units, so dividing by the units per em yields em:
// 1024 units in a 2048-unit face are 0.5. A failed measurement keeps the glyph and gives it
// advance 0.
FallbackGlyph glyphOf(const LoadedFace& face, FT_UInt glyph) {
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face.ft, glyph, FT_LOAD_NO_SCALE, &advance) != 0 || face.ft->units_per_EM == 0) advance = 0;
  return FallbackGlyph{face.cairo, glyph,
                       face.ft->units_per_EM ? static_cast<double>(advance) / face.ft->units_per_EM : 0.0};
}

Fallbacks& fallbacks() {
  static Fallbacks* instance = new Fallbacks();  // kept for the life of the process, never destroyed
  return *instance;
}

// Gives null when FreeType or the file fails. The returned pointer stays valid while more faces
// are added, because map entries do not move.
LoadedFace* loadFace(Fallbacks& all, const std::string& file, int index) {
  const auto key = std::make_pair(file, index);
  if (const auto found = all.faces.find(key); found != all.faces.end()) return &found->second;
  if (!all.library && FT_Init_FreeType(&all.library) != 0) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Face(all.library, file.c_str(), index, &ft) != 0) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  // Cairo does not own the FreeType face by itself; this hands it over. If that fails the callback
  // was never attached, so both are released by hand, the cairo face first because it refers to
  // the other.
  if (cairo_font_face_set_user_data(face, &kFaceKey, ft, releaseFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ft);
    return nullptr;
  }
  rememberFaceFile(face, FaceFile{file, index, ft});
  return &all.faces.emplace(key, LoadedFace{ft, face}).first->second;
}

// The file and index of the first scalable, non-colour font that covers the character, in fontconfig's order.
bool findFont(char32_t character, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, static_cast<FcChar32>(character));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern, FC_COLOR, FcFalse);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
  // Both substitutions must run before the sort: the first applies the configured rules to the
  // pattern, the second fills in what is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Sorting ranks fonts by closeness to the pattern but does not drop those that miss a wish, so
  // the loop below checks coverage and colour again.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int k = 0; sorted != nullptr && k < sorted->nfont && !found; k++) {
    FcPattern* font = sorted->fonts[k];
    FcCharSet* covered = nullptr;
    FcChar8* path = nullptr;
    FcBool color = FcFalse;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &covered) != FcResultMatch ||
        !FcCharSetHasChar(covered, static_cast<FcChar32>(character))) {
      continue;
    }
    if (FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) continue;
    // Stays 0 when the font does not state an index.
    index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // Copied here because the path belongs to the font set, which is destroyed before returning.
    file = reinterpret_cast<const char*>(path);
    found = true;
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

FallbackGlyph fallbackGlyph(char32_t character) {
  Fallbacks& all = fallbacks();
  if (const auto known = all.answers.find(character); known != all.answers.end()) return known->second;
  FallbackGlyph answer;
  // A face already found for one character of a script usually covers its neighbours too (a Chinese text needs
  // thousands of characters, and one font has them all): ask fontconfig only when none of them does.
  for (const auto& [key, face] : all.faces) {
    // Glyph 0 is FreeType's answer for a character the face lacks. The faces are tried in order of
    // file and index.
    if (const FT_UInt glyph = FT_Get_Char_Index(face.ft, static_cast<FT_ULong>(character)); glyph != 0) {
      answer = glyphOf(face, glyph);
      all.answers.emplace(character, answer);
      return answer;
    }
  }
  if (!all.fontconfigReady) all.fontconfigReady = FcInit() == FcTrue;
  std::string file;
  int index = 0;
  if (all.fontconfigReady && findFont(character, file, index)) {
    if (LoadedFace* face = loadFace(all, file, index)) {
      // The face's own character map has the last word over fontconfig's coverage; with glyph 0
      // the answer stays empty.
      const FT_UInt glyph = FT_Get_Char_Index(face->ft, static_cast<FT_ULong>(character));
      if (glyph != 0) answer = glyphOf(*face, glyph);
    }
  }
  // An empty answer is stored too, so a character without a font costs one search, not one per
  // occurrence.
  all.answers.emplace(character, answer);
  return answer;
}

}  // namespace varlune::interchange::pdf
