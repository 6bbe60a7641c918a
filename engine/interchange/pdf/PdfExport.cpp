/*
 * Turns a stored document into the bytes of a PDF: it is read, cut into printed pages, and each
 * page's texts are placed on a drawing surface. The drawing functions speak to a Painter, which
 * takes glyph runs from the shared cache, aligns them and hands them to the surface it was given.
 * One drawing pass can therefore run twice, first on the direct writer and, if that one turns the
 * document down, again on cairo. Failures travel back as Results, and drawing happens under one
 * process-wide lock.
 */
#include "engine/interchange/pdf/PdfExport.hpp"

#include "engine/document/StoredDocument.hpp"
#include "engine/interchange/pagination/PageGeometry.hpp"
#include "engine/interchange/pagination/PrintInput.hpp"
#include "engine/common/Text.hpp"
#include "engine/interchange/pdf/CairoPdf.hpp"
#include "engine/interchange/pdf/DirectPdf.hpp"
#include "engine/interchange/pdf/FontFaces.hpp"
#include "engine/interchange/pdf/GlyphCache.hpp"

#include <mutex>

namespace varlune::interchange::pdf {
namespace {

namespace g = geometry;

enum class Align { Left, Center, Right };

// Sets out texts for a writer: the glyphs of every character come from the glyph cache, handed on in runs of one
// face, placed after the text's alignment.
class Painter {
 public:
  Painter(DrawingSurface& surface, GlyphCache& glyphs) : surface_(surface), glyphs_(glyphs) {}

  // The style and size hold for later texts and widths until the next call, so set them before
  // drawing or measuring.
  void font(FaceStyle style, double size) {
    style_ = style;
    size_ = size;
  }

  double width(const std::string& content) { return glyphs_.advance(style_, content) * size_; }

  // Draws a text with its baseline at y; returns the x where it starts.
  double text(const std::string& content, double x, double y, Align align) {
    if (content.empty()) return x;
    const double width = glyphs_.layout(style_, content, runs_) * size_;
    // Ten characters of 0.6 em at 12 pt are 72 pt wide: with x at 306 they start at 270 when
    // centered and at 234 when right-aligned.
    if (align != Align::Left) x -= align == Align::Center ? width / 2 : width;
    for (GlyphRun& run : runs_) {
      // Turns em offsets into page points in place, so a run can be placed just once after each
      // layout.
      for (PlacedGlyph& glyph : run.glyphs) glyph.x = x + glyph.x * size_;
      surface_.glyphs(run, size_, y);
    }
    return x;
  }

  void rule(double x1, double x2, double y, double lineWidth) { surface_.rule(x1, x2, y, lineWidth); }

  void endPage() { surface_.endPage(); }

 private:
  DrawingSurface& surface_;
  GlyphCache& glyphs_;
  FaceStyle style_ = FaceStyle::Normal;
  double size_ = 12;
  std::vector<GlyphRun> runs_;  // reused from line to line
};

void drawTitlePage(Painter& painter, const TitlePage& page) {
  const double size = g::page("FONT_SIZE");
  const double center = g::titlePage("CENTER_X");
  painter.font(FaceStyle::Bold, g::titlePage("TITLE_SIZE"));
  painter.text(text::toUpper(page.title), center, g::titlePage("TITLE_BASELINE"), Align::Center);

  painter.font(FaceStyle::Normal, size);
  // y moves down after each credit that is printed, so a missing one leaves no gap and the source
  // line keeps its distance from the last credit.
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
    // An empty line draws nothing but still takes a step down.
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
  const double size = g::page("FONT_SIZE");
  for (const PrintLine& line : page.lines) {
    if (line.text.empty()) continue;
    painter.font(faceForFormat(line.format), size);
    // Centering wins over a column, and a column over the ordinary edge of the line's type. In
    // each case x becomes the text's real left end, which the underline needs when the line is
    // centered.
    const double x = line.centered ? painter.text(line.text, (g::page("LEFT_EDGE") + g::page("RIGHT_EDGE")) / 2,
                                                  line.baseline, Align::Center)
                     : line.column > 0 ? painter.text(line.text, g::dualLeftEdge(line.scriptType, line.column),
                                                      line.baseline, Align::Left)
                                       : painter.text(line.text, g::printedLeftEdge(line.scriptType), line.baseline,
                                                      Align::Left);
    // The format is a set of bits, so other formats can be set beside the underline. The width is
    // measured in the font just set for this line.
    if ((line.format & document::format::UNDERLINE) != 0) {
      painter.rule(x, x + painter.width(line.text), line.baseline + g::page("UNDERLINE_OFFSET"),
                   g::page("UNDERLINE_WIDTH"));
    }
  }
  // The first page carries no number; the second prints "2." ending at the right edge.
  if (page.pageNumber > 1) {
    painter.font(FaceStyle::Normal, size);
    painter.text(std::to_string(page.pageNumber) + ".", g::page("RIGHT_EDGE"), g::page("PAGE_NUMBER_BASELINE"),
                 Align::Right);
  }
  painter.endPage();
}


// The faces and the glyph cache are shared by every export of the process; one drawing at a time keeps them safe.
std::mutex& drawingMutex() {
  static std::mutex mutex;
  return mutex;
}

void draw(DrawingSurface& surface, GlyphCache& glyphs, const std::vector<PrintPage>& pages,
          const std::optional<TitlePage>& titlePage) {
  Painter painter(surface, glyphs);
  // A title page without a title is left out whole, even when its other fields are filled.
  if (titlePage && !titlePage->title.empty()) drawTitlePage(painter, *titlePage);
  for (const PrintPage& page : pages) drawScriptPage(painter, page);
}

}  // namespace

Result<std::vector<PrintPage>> printedPages(const document::Document& document, const PrintOptions& options) {
  const std::vector<PrintParagraph> paragraphs = printParagraphs(document);
  if (paragraphs.empty()) return Result<std::vector<PrintPage>>::failure(std::string(kNoContent));
  return paginate(paragraphs, options);
}

Result<std::string> renderPdf(const std::vector<PrintPage>& pages, const std::optional<TitlePage>& titlePage,
                              std::string_view documentTitle, Paper paper) {
  const Result<FontFaces> faces = loadFontFaces();
  if (!faces) return Result<std::string>::failure(faces.error());

  // Held until the bytes are returned, because glyphs refers to the cache that every export
  // shares.
  std::lock_guard lock(drawingMutex());
  GlyphCache& glyphs = glyphCacheFor(*faces);
  const double width = sheetWidth(paper);
  const double height = sheetHeight(paper);
  {
    // Whether this writer accepts the document is asked after the whole drawing, when all its
    // glyphs have passed through. The block ends the writer's life before cairo starts a fresh
    // file.
    DirectPdf direct(width, height, documentTitle);
    draw(direct, glyphs, pages, titlePage);
    if (direct.accepts()) return direct.finish();
  }
  CairoPdf cairo(width, height, documentTitle);
  draw(cairo, glyphs, pages, titlePage);
  return cairo.finish();
}

Result<std::string> writePdf(const document::Document& document, const std::optional<TitlePage>& titlePage,
                             std::string_view documentTitle, const PrintOptions& options) {
  const Result<std::vector<PrintPage>> pages = printedPages(document, options);
  if (!pages) return Result<std::string>::failure(pages.error());
  return renderPdf(*pages, titlePage, documentTitle, options.paper);
}

Result<int> printedPageCount(const document::Document& document, const PrintOptions& options) {
  // Counting stops after the pagination and skips renderPdf with its fonts and lock.
  const Result<std::vector<PrintPage>> pages = printedPages(document, options);
  if (!pages) return Result<int>::failure(pages.error());
  return static_cast<int>(pages->size());
}

Result<ExportedFile> exportPdf(std::string_view storedDocument, std::string_view scriptTitle,
                               const std::optional<TitlePage>& titlePage, const PrintOptions& options) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  // The reader's own reason is dropped: an unreadable document and an empty one give the same
  // message.
  if (!document) return Result<ExportedFile>::failure(std::string(kNoContent));
  Result<std::string> bytes = writePdf(*document, titlePage, scriptTitle, options);
  if (!bytes) return Result<ExportedFile>::failure(bytes.error());
  return ExportedFile{exportFileName(scriptTitle, ".pdf"), "application/pdf", std::move(bytes).value()};
}

Result<int> printedPageCount(std::string_view storedDocument, const PrintOptions& options) {
  const Result<document::Document> document = document::readDocument(storedDocument);
  if (!document) return Result<int>::failure(std::string(kNoContent));
  return printedPageCount(*document, options);
}

}  // namespace varlune::interchange::pdf
