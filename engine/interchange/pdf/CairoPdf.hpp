// The PDF writer for a document that prints a face the direct writer cannot embed (a fallback face with other than
// TrueType outlines): cairo's PDF surface, which embeds any face FreeType reads, with a ToUnicode map. Hinting of
// metrics is off so that no advance is rounded.
#pragma once

#include "engine/interchange/pdf/DrawingSurface.hpp"

#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace varlune::interchange::pdf {

class CairoPdf final : public DrawingSurface {
 public:
  CairoPdf(double width, double height, std::string_view title);
  ~CairoPdf() override;
  CairoPdf(const CairoPdf&) = delete;
  CairoPdf& operator=(const CairoPdf&) = delete;

  void glyphs(const GlyphRun& run, double size, double y) override;
  void rule(double x1, double x2, double y, double lineWidth) override;
  void endPage() override;
  Result<std::string> finish() override;

 private:
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_font_options_t* options_ = nullptr;
  cairo_font_face_t* face_ = nullptr;  // what cairo has selected
  double size_ = 0;
};

}  // namespace varlune::interchange::pdf
