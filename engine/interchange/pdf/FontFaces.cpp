/*
 * Loads the four faces of a folder as a unit and caches them by folder path. Each file is opened
 * with FreeType, wrapped for cairo and recorded with rememberFaceFile. A set enters the cache only
 * when all four succeeded, so a folder found there is complete. One mutex covers the look-up and
 * the loading, so two exports starting together do not load the same folder twice.
 */
#include "engine/interchange/pdf/FontFaces.hpp"

#include "engine/interchange/pdf/FaceFiles.hpp"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <mutex>

#ifndef VARLUNE_FONT_DIR
#define VARLUNE_FONT_DIR "/usr/share/fonts/truetype/jetbrains-mono"
#endif

namespace varlune::interchange::pdf {
namespace {

// In the order of FaceStyle's values, since the position here becomes the index into FontFaces.
constexpr std::array<const char*, 4> kFileNames{
    "JetBrainsMono-Regular.ttf",
    "JetBrainsMono-Bold.ttf",
    "JetBrainsMono-Italic.ttf",
    "JetBrainsMono-BoldItalic.ttf",
};

cairo_user_data_key_t kFaceKey;

void releaseFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// The mutex guards both other fields.
struct Cache {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::string, FontFaces> loaded;  // by folder
};

Cache& cache() {
  static Cache* instance = new Cache();  // kept for the life of the process, never destroyed
  return *instance;
}

Result<cairo_font_face_t*> loadFace(FT_Library library, const std::string& path, FT_Face& face) {
  face = nullptr;
  const FT_Error error = FT_New_Face(library, path.c_str(), 0, &face);
  if (error != 0) {
    // FreeType can be built without its error texts and then gives null, so the number stands in.
    const char* cause = FT_Error_String(error);
    return Result<cairo_font_face_t*>::failure("Failed to load font: " + path + " (" +
                                                (cause ? cause : "FreeType error " + std::to_string(error)) + ")");
  }
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  // From here the cairo face carries the FreeType face and releases it at its own end. When
  // attaching fails, nothing would release it, so it is done by hand after the cairo face that
  // uses it.
  if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, releaseFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    return Result<cairo_font_face_t*>::failure("Failed to load font: " + path + " (out of memory)");
  }
  rememberFaceFile(cairoFace, FaceFile{path, 0, face});
  return cairoFace;
}

}  // namespace

// Only the two lowest bits are read: format 5 (4 + 1) gives Bold, format 7 gives BoldItalic.
FaceStyle faceForFormat(int format) {
  const bool bold = (format & 1) != 0;
  const bool italic = (format & 2) != 0;
  if (bold && italic) return FaceStyle::BoldItalic;
  if (bold) return FaceStyle::Bold;
  if (italic) return FaceStyle::Italic;
  return FaceStyle::Normal;
}

std::string fontDirectory() {
  const char* overridden = std::getenv("VARLUNE_FONT_DIR");
  // A variable that is set but empty counts as not set.
  return overridden && *overridden ? overridden : VARLUNE_FONT_DIR;
}

Result<FontFaces> loadFontFaces() { return loadFontFaces(fontDirectory()); }

Result<FontFaces> loadFontFaces(const std::string& directory) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  if (const auto found = c.loaded.find(directory); found != c.loaded.end()) return found->second;
  if (!c.library && FT_Init_FreeType(&c.library) != 0) {
    // Back to null so that the next call tries to start FreeType again.
    c.library = nullptr;
    return Result<FontFaces>::failure("Failed to load font: FreeType could not start");
  }
  FontFaces faces;
  for (std::size_t i = 0; i < kFileNames.size(); i++) {
    Result<cairo_font_face_t*> face = loadFace(c.library, directory + "/" + kFileNames[i], faces.ftFaces[i]);
    if (!face) {
      // Only the faces before i exist at this point; the failed one has already been cleaned up by
      // loadFace.
      for (std::size_t k = 0; k < i; k++) cairo_font_face_destroy(faces.faces[k]);
      return Result<FontFaces>::failure(face.error());
    }
    faces.faces[i] = *face;
  }
  // The cache and the caller hold copies of the same pointers, so callers must not destroy the
  // faces.
  c.loaded.emplace(directory, faces);
  return faces;
}

}  // namespace varlune::interchange::pdf
