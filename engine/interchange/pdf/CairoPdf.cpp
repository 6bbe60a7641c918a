/*
 * Draws glyph runs and rules through a cairo PDF surface that streams its output into a string.
 * The constructor prepares one surface and one context for the whole document, each page is drawn
 * and then ended, and finishing comes last because it closes the surface and moves the bytes out.
 */
#include "engine/interchange/pdf/CairoPdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

namespace varlune::interchange::pdf {
namespace {

// The closure is the address of bytes_, so the object must stay where it is while the surface
// lives.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CairoPdf::CairoPdf(double width, double height, std::string_view title) {
  surface_ = cairo_pdf_surface_create_for_stream(appendBytes, &bytes_, width, height);
  // A string view need not end in a null character, which the C call relies on, hence the copy.
  if (!title.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, std::string(title).c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, std::string(kCreator).c_str());
  cr_ = cairo_create(surface_);
  options_ = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

CairoPdf::~CairoPdf() {
  cairo_font_options_destroy(options_);
  cairo_destroy(cr_);
  // Destroying an unfinished surface still writes through appendBytes; bytes_ outlives this body,
  // so the target exists.
  cairo_surface_destroy(surface_);
}

void CairoPdf::glyphs(const GlyphRun& run, double size, double y) {
  // Sets the face and size only when they change: each change makes cairo look its scaled font up again.
  if (run.face != face_ || size != size_) {
    cairo_set_font_face(cr_, run.face);
    cairo_set_font_size(cr_, size);
    face_ = run.face;
    size_ = size;
  }
  std::vector<cairo_glyph_t> placed;
  placed.reserve(run.glyphs.size());
  for (const PlacedGlyph& glyph : run.glyphs) placed.push_back(cairo_glyph_t{glyph.glyph, glyph.x, y});
  cairo_show_glyphs(cr_, placed.data(), static_cast<int>(placed.size()));
}

void CairoPdf::rule(double x1, double x2, double y, double lineWidth) {
  cairo_set_line_width(cr_, lineWidth);
  cairo_move_to(cr_, x1, y);
  cairo_line_to(cr_, x2, y);
  cairo_stroke(cr_);
}

void CairoPdf::endPage() { cairo_show_page(cr_); }

Result<std::string> CairoPdf::finish() {
  // A cairo context keeps its first error, so this one check covers the earlier drawing calls.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    return Result<std::string>::failure(cairo_status_to_string(cairo_status(cr_)));
  }
  // The end of the PDF is written only here, so bytes_ is complete after this call and a late
  // error shows on the surface.
  cairo_surface_finish(surface_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    return Result<std::string>::failure(cairo_status_to_string(cairo_surface_status(surface_)));
  }
  return std::move(bytes_);
}

}  // namespace varlune::interchange::pdf
