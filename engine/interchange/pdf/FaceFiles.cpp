#include "engine/interchange/pdf/FaceFiles.hpp"

#include <map>
#include <mutex>

namespace varlune::interchange::pdf {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<cairo_font_face_t*, FaceFile> files;  // std::map: entries never move, so handed-out pointers stay valid
};

Registry& registry() {
  static Registry* instance = new Registry();  // kept for the life of the process, like the faces
  return *instance;
}

}  // namespace

void rememberFaceFile(cairo_font_face_t* face, FaceFile file) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.files.insert_or_assign(face, std::move(file));
}

const FaceFile* faceFile(cairo_font_face_t* face) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const auto found = r.files.find(face);
  return found == r.files.end() ? nullptr : &found->second;
}

}  // namespace varlune::interchange::pdf
