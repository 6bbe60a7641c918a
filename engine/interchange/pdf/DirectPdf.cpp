#include "engine/interchange/pdf/DirectPdf.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>

namespace varlune::interchange::pdf {
namespace {

// A gap between two glyphs below this (in points) is rounding, not a space.
constexpr double kGapEpsilon = 1e-6;

bool hasTrueTypeOutlines(FT_Face face) {
  FT_ULong length = 0;
  return FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) == 0;
}

}  // namespace

DirectPdf::DirectPdf(double width, double height, std::string_view title)
    : width_(width), height_(height), title_(title) {
  pagesNumber_ = objects_.reserve();
  resourcesNumber_ = objects_.reserve();
  encodingNumber_ = objects_.reserve();
}

DirectPdf::Face* DirectPdf::face(cairo_font_face_t* key) {
  for (Face& known : faces_) {
    if (known.key == key) return &known;
  }
  const FaceFile* file = faceFile(key);
  if (file == nullptr || file->ft == nullptr || !hasTrueTypeOutlines(file->ft)) {
    accepts_ = false;
    return nullptr;
  }
  faces_.push_back(Face{key, file, objects_.reserve(), FontCodes(static_cast<std::size_t>(file->ft->num_glyphs))});
  return &faces_.back();
}

void DirectPdf::glyphs(const GlyphRun& run, double size, double y) {
  if (run.glyphs.empty() || !accepts_) return;
  Face* used = face(run.face);
  if (used == nullptr) return;
  const auto index = static_cast<std::size_t>(used - faces_.data());
  if (!inText_) {
    content_.append("BT\n");
    inText_ = true;
    currentSize_ = 0;  // a text object starts without a font, and with its line at the origin
    lineX_ = 0;
    lineY_ = 0;
  }
  if (index != currentFace_ || size != currentSize_) {
    content_.append("/F").append(std::to_string(index)).push_back(' ');
    appendNumber(content_, size);
    content_.append(" Tf\n");
    currentFace_ = index;
    currentSize_ = size;
  }
  // Each run starts a line by its offset from the last one ("0 -12 Td" for the next line of a paragraph), which
  // repeats so much that it compresses to almost nothing. The reader adds up the offsets as written, so the pen
  // follows their rounded values and no rounding error grows down the page.
  const double dx = roundedNumber(run.glyphs.front().x - lineX_);
  const double dy = roundedNumber(height_ - y - lineY_);
  appendNumber(content_, dx);
  content_.push_back(' ');
  appendNumber(content_, dy);
  content_.append(" Td ");
  lineX_ += dx;
  lineY_ += dy;

  line_.assign("(");
  bool moved = false;
  double expected = lineX_;  // where the reader's pen stands
  for (const PlacedGlyph& glyph : run.glyphs) {
    // A glyph narrower than the columns counted for it (a wide character's fallback glyph) leaves a gap.
    if (const double gap = glyph.x - expected; std::abs(gap) > kGapEpsilon) {
      line_.append(")");
      appendNumber(line_, -gap / size * kGlyphUnitsPerEm);
      line_.append("(");
      moved = true;
    }
    if (!used->codes.append(line_, glyph.glyph, glyph.character, glyph.advance)) {
      accepts_ = false;  // a face with more glyphs in use than codes: cairo draws it
      return;
    }
    expected = glyph.x + used->codes.lastAdvance() * size;
  }
  line_.append(")");
  if (moved) content_.append("[").append(line_).append("]TJ\n");
  else content_.append(line_).append("Tj\n");
}

void DirectPdf::endText() {
  if (!inText_) return;
  content_.append("ET\n");
  inText_ = false;
}

void DirectPdf::rule(double x1, double x2, double y, double lineWidth) {
  endText();
  appendNumber(content_, lineWidth);
  content_.append(" w ");
  appendNumber(content_, x1);
  content_.push_back(' ');
  appendNumber(content_, height_ - y);
  content_.append(" m ");
  appendNumber(content_, x2);
  content_.push_back(' ');
  appendNumber(content_, height_ - y);
  content_.append(" l S\n");
}

void DirectPdf::endPage() {
  endText();
  const int contents = objects_.reserve();
  const int page = objects_.reserve();
  objects_.stream(contents, "", content_);
  objects_.object(page, "<</Type/Page/Parent " + reference(pagesNumber_) + "/Resources " +
                            reference(resourcesNumber_) + "/Contents " + reference(contents) + ">>");
  pageNumbers_.push_back(page);
  content_.clear();
}

Result<std::string> DirectPdf::finish() {
  if (!accepts_) return Result<std::string>::failure("a face without TrueType outlines cannot be embedded");
  objects_.stream(encodingNumber_,
                  std::string("/Type/CMap/CMapName/") + FontCodes::kEncodingName +
                      "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>",
                  FontCodes::encodingCMap());
  std::string fonts;
  for (std::size_t k = 0; k < faces_.size(); k++) {
    const Status written =
        writeEmbeddedFont(objects_, faces_[k].fontNumber, encodingNumber_, *faces_[k].file, faces_[k].codes);
    if (!written) return Result<std::string>::failure(written.error());
    fonts.append("/F").append(std::to_string(k)).push_back(' ');
    fonts.append(reference(faces_[k].fontNumber));
  }
  objects_.object(resourcesNumber_, "<</Font<<" + fonts + ">>>>");
  std::string kids;
  for (const int page : pageNumbers_) kids.append(reference(page)).push_back(' ');
  std::string box = "[0 0 ";
  appendNumber(box, width_);
  box.push_back(' ');
  appendNumber(box, height_);
  objects_.object(pagesNumber_, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pageNumbers_.size()) +
                                    "/MediaBox" + box + "]>>");
  const int catalog = objects_.reserve();
  objects_.object(catalog, "<</Type/Catalog/Pages " + reference(pagesNumber_) + ">>");
  const int info = objects_.reserve();
  std::string infoBody = "<</Creator" + textString(kCreator);
  if (!title_.empty()) infoBody.append("/Title").append(textString(title_));
  objects_.object(info, infoBody + ">>");
  return std::move(objects_).finish(catalog, info);
}

}  // namespace varlune::interchange::pdf
