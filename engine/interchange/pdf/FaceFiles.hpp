// Where each loaded face was read from (the font file and the face's index in it), so that a PDF writer can embed
// the font program itself. The script faces and the fallback faces record themselves here when they are loaded;
// faces are never unloaded, so an entry stays valid for the life of the process.
#pragma once

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct FT_FaceRec_* FT_Face;

namespace varlune::interchange::pdf {

struct FaceFile {
  std::string path;
  int index = 0;
  FT_Face ft = nullptr;  // the face as FreeType reads it, for its names and metrics
};

void rememberFaceFile(cairo_font_face_t* face, FaceFile file);
// The file of a face, or none for a face loaded elsewhere.
const FaceFile* faceFile(cairo_font_face_t* face);

}  // namespace varlune::interchange::pdf
