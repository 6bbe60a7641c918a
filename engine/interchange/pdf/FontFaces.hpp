// The four JetBrains Mono faces of the printed script, loaded by path with FreeType (never through the system's
// font lookup, so the output does not depend on what else is installed) and kept for the life of the process.
// A face that cannot be read fails the export that asked for it; the next export tries again.
#pragma once

#include "engine/common/Result.hpp"

#include <array>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct FT_FaceRec_* FT_Face;

namespace varlune::interchange::pdf {

enum class FaceStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// The face a run's format bits ask for (1 bold, 2 italic; other bits do not change the face).
FaceStyle faceForFormat(int format);

struct FontFaces {
  std::array<cairo_font_face_t*, 4> faces{};  // indexed by FaceStyle; owned by the process-wide cache
  std::array<FT_Face, 4> ftFaces{};           // the same faces as FreeType reads them, for glyph look-ups
  cairo_font_face_t* operator[](FaceStyle style) const { return faces[static_cast<std::size_t>(style)]; }
  FT_Face ft(FaceStyle style) const { return ftFaces[static_cast<std::size_t>(style)]; }
};

// The folder the faces are read from: $VARLUNE_FONT_DIR when set, else the folder the build was configured with.
std::string fontDirectory();

// The four faces of a folder, loaded on first use and kept. Fails with "Failed to load font: {path} ({cause})".
Result<FontFaces> loadFontFaces(const std::string& directory);
// The faces of fontDirectory().
Result<FontFaces> loadFontFaces();

}  // namespace varlune::interchange::pdf
