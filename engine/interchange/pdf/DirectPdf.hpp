// The PDF writer of the common case, written here instead of through cairo: a script's pages are a few lines of
// text each in a monospaced face, so a page's content is a text operator per line and the file is its pages, one
// subset font per face used, and the cross-reference table. Going without cairo spares the replay of every page
// (cairo analyses a page before it writes it) and its glyph extents, and the process never starts cairo.
//
// It embeds faces with TrueType outlines, which the script faces and most fallback faces have. A glyph from any
// other face makes it give up (accepts() says so), and the caller draws the document with cairo instead.
#pragma once

#include "engine/interchange/pdf/DrawingSurface.hpp"
#include "engine/interchange/pdf/EmbeddedFont.hpp"
#include "engine/interchange/pdf/PdfObjects.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::pdf {

class DirectPdf final : public DrawingSurface {
 public:
  DirectPdf(double width, double height, std::string_view title);

  // False once a glyph came from a face this writer cannot embed: the file it would write lacks that text.
  bool accepts() const { return accepts_; }

  void glyphs(const GlyphRun& run, double size, double y) override;
  void rule(double x1, double x2, double y, double lineWidth) override;
  void endPage() override;
  Result<std::string> finish() override;

 private:
  struct Face {
    cairo_font_face_t* key = nullptr;
    const FaceFile* file = nullptr;  // none when the face cannot be embedded
    int fontNumber = 0;
    FontCodes codes;
  };
  Face* face(cairo_font_face_t* key);
  void endText();

  PdfObjects objects_;
  double width_;
  double height_;
  std::string title_;
  int pagesNumber_;
  int resourcesNumber_;
  int encodingNumber_;
  std::vector<int> pageNumbers_;
  std::vector<Face> faces_;  // in the order of first use; the index names the font in the pages' resources
  std::string content_;      // of the page being drawn
  std::string line_;         // the text of the run being drawn
  double lineX_ = 0;         // where the text's current line starts, as the reader has it
  double lineY_ = 0;
  bool inText_ = false;
  std::size_t currentFace_ = 0;
  double currentSize_ = 0;
  bool accepts_ = true;
};

}  // namespace varlune::interchange::pdf
