#include "engine/interchange/pdf/PdfExport.hpp"

#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/PrintInput.hpp"
#include "engine/interchange/pdf/FontFaces.hpp"
#include "engine/interchange/pdf/GlyphCache.hpp"
#include "engine/common/Text.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <mutex>

namespace varlune::interchange::pdf {
namespace {

namespace g = geometry;

enum class Align { Left, Center, Right };

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Draws with cairo's glyph API: the glyphs of every character come from the glyph cache, one call per run of one
// face.
class Painter {
 public:
  Painter(cairo_t* cr, GlyphCache& glyphs) : cr_(cr), glyphs_(glyphs) {
    options_ = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }
  ~Painter() { cairo_font_options_destroy(options_); }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void font(FaceStyle style, double size) {
    style_ = style;
    size_ = size;
  }

  double width(const std::string& content) { return glyphs_.advance(style_, content) * size_; }

  // Draws a text with its baseline at y; returns the x where it starts.
  double text(const std::string& content, double x, double y, Align align) {
    if (content.empty()) return x;
    const double width = glyphs_.layout(style_, content, runs_) * size_;
    if (align != Align::Left) x -= align == Align::Center ? width / 2 : width;
    for (GlyphRun& run : runs_) {
      for (cairo_glyph_t& glyph : run.glyphs) {
        glyph.x = x + glyph.x * size_;
        glyph.y = y;
      }
      select(run.face);
      cairo_show_glyphs(cr_, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    return x;
  }

  void rule(double x1, double x2, double y, double lineWidth) {
    cairo_set_line_width(cr_, lineWidth);
    cairo_move_to(cr_, x1, y);
    cairo_line_to(cr_, x2, y);
    cairo_stroke(cr_);
  }

  void endPage() { cairo_show_page(cr_); }

 private:
  // Sets the face and size only when they change: each change makes cairo look its scaled font up again.
  void select(cairo_font_face_t* face) {
    if (face == face_ && size_ == faceSize_) return;
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, size_);
    face_ = face;
    faceSize_ = size_;
  }

  cairo_t* cr_;
  GlyphCache& glyphs_;
  cairo_font_options_t* options_;
  FaceStyle style_ = FaceStyle::Normal;
  double size_ = 12;
  cairo_font_face_t* face_ = nullptr;  // what cairo has selected
  double faceSize_ = 0;
  std::vector<GlyphRun> runs_;  // reused from line to line
};

void drawTitlePage(Painter& painter, const TitlePage& page) {
  const double size = g::page("FONT_SIZE");
  const double center = g::titlePage("CENTER_X");
  painter.font(FaceStyle::Bold, g::titlePage("TITLE_SIZE"));
  painter.text(text::toUpper(page.title), center, g::titlePage("TITLE_BASELINE"), Align::Center);

  painter.font(FaceStyle::Normal, size);
  double y = g::titlePage("CREDIT_BASELINE");
  if (!page.writtenBy.empty()) {
    painter.text(page.writtenBy, center, y, Align::Center);
    y += g::titlePage("CREDIT_STEP");
  }
  if (!page.author.empty()) {
    painter.text(page.author, center, y, Align::Center);
    y += g::titlePage("CREDIT_STEP");
  }
  if (!page.basedOn.empty()) painter.text(page.basedOn, center, y + g::titlePage("SOURCE_STEP"), Align::Center);

  const double footer = g::titlePage("FOOTER_BASELINE");
  const double step = g::titlePage("FOOTER_STEP");
  if (!page.contactInfo.empty()) {
    double contactY = footer;
    for (const std::string& line : text::split(page.contactInfo, '\n')) {
      painter.text(line, g::titlePage("CONTACT_X"), contactY, Align::Left);
      contactY += step;
    }
  }
  const double right = g::titlePage("DATE_RIGHT_X");
  if (!page.draftDate.empty()) painter.text(page.draftDate, right, footer, Align::Right);
  if (!page.copyright.empty()) {
    painter.text(page.copyright, right, page.draftDate.empty() ? footer : footer + step, Align::Right);
  }
  painter.endPage();
}

void drawScriptPage(Painter& painter, const PrintPage& page) {
  for (const PrintLine& line : page.lines) {
    if (line.text.empty()) continue;
    painter.font(faceForFormat(line.format), g::page("FONT_SIZE"));
    const double x = g::printedLeftEdge(line.scriptType);
    painter.text(line.text, x, line.baseline, Align::Left);
    if ((line.format & document::format::UNDERLINE) != 0) {
      painter.rule(x, x + painter.width(line.text), line.baseline + g::page("UNDERLINE_OFFSET"),
                   g::page("UNDERLINE_WIDTH"));
    }
  }
  if (page.pageNumber > 1) {
    painter.font(FaceStyle::Normal, g::page("FONT_SIZE"));
    painter.text(std::to_string(page.pageNumber) + ".", g::page("RIGHT_EDGE"), g::page("PAGE_NUMBER_BASELINE"),
                 Align::Right);
  }
  painter.endPage();
}

Result<std::vector<PrintPage>> paginate(const document::Document& document) {
  const std::vector<PrintParagraph> paragraphs = printParagraphs(document);
  if (paragraphs.empty()) return Result<std::vector<PrintPage>>::failure(std::string(kNoContent));
  return paginateForPrint(paragraphs);
}

// cairo's FreeType faces are shared by every export of the process; one drawing at a time keeps them safe.
std::mutex& drawingMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

Result<std::string> renderPdf(const std::vector<PrintPage>& pages, const std::optional<TitlePage>& titlePage,
                              std::string_view documentTitle) {
  const Result<FontFaces> faces = loadFontFaces();
  if (!faces) return Result<std::string>::failure(faces.error());

  std::lock_guard lock(drawingMutex());
  std::string bytes;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_pdf_surface_create_for_stream(appendBytes, &bytes, g::page("SHEET_WIDTH"), g::page("SHEET_HEIGHT")));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Result<std::string>::failure(cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  if (!documentTitle.empty()) {
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, std::string(documentTitle).c_str());
  }
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Varlune");
  {
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    Painter painter(cr.get(), glyphCacheFor(*faces));
    if (titlePage && !titlePage->title.empty()) drawTitlePage(painter, *titlePage);
    for (const PrintPage& page : pages) drawScriptPage(painter, page);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      return Result<std::string>::failure(cairo_status_to_string(cairo_status(cr.get())));
    }
  }
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Result<std::string>::failure(cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  return bytes;
}

Result<std::string> writePdf(const document::Document& document, const std::optional<TitlePage>& titlePage,
                             std::string_view documentTitle) {
  const Result<std::vector<PrintPage>> pages = paginate(document);
  if (!pages) return Result<std::string>::failure(pages.error());
  return renderPdf(*pages, titlePage, documentTitle);
}

Result<int> printedPageCount(const document::Document& document) {
  const Result<std::vector<PrintPage>> pages = paginate(document);
  if (!pages) return Result<int>::failure(pages.error());
  return static_cast<int>(pages->size());
}

Result<ExportedFile> exportPdf(std::string_view storedDocument, std::string_view scriptTitle,
                               const std::optional<TitlePage>& titlePage) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  if (!document) return Result<ExportedFile>::failure(std::string(kNoContent));
  Result<std::string> bytes = writePdf(*document, titlePage, scriptTitle);
  if (!bytes) return Result<ExportedFile>::failure(bytes.error());
  return ExportedFile{exportFileName(scriptTitle, ".pdf"), "application/pdf", std::move(bytes).value()};
}

Result<int> printedPageCount(std::string_view storedDocument) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  if (!document) return Result<int>::failure(std::string(kNoContent));
  return printedPageCount(*document);
}

}  // namespace varlune::interchange::pdf
