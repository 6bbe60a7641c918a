// The subset font program read back with FreeType: the printed glyphs keep their outlines (a composite glyph its
// components too), the rest are empty, and a damaged or foreign file is refused instead of read past its end. A
// face with other than TrueType outlines is left to cairo, whose file poppler reads back.
#include "engine/interchange/pdf/CairoPdf.hpp"
#include "engine/interchange/pdf/DirectPdf.hpp"
#include "engine/interchange/pdf/FaceFiles.hpp"
#include "engine/interchange/pdf/FontFaces.hpp"
#include "engine/interchange/pdf/MappedFile.hpp"
#include "engine/interchange/pdf/TrueTypeSubset.hpp"
#include "engine/interchange/tests/TestSupport.hpp"

#include <cairo-ft.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>

namespace varlune::interchange {
namespace {

// The destructor frees the library together with the faces still open in it, so in each test this
// object is declared before the Face objects: locals are destroyed in reverse order, and every
// Face is then closed while its library still exists.
struct FreeType {
  FreeType() { FT_Init_FreeType(&library); }
  ~FreeType() { FT_Done_FreeType(library); }
  FT_Library library = nullptr;
};

// FreeType reads a memory face in place and does not copy the bytes, so the buffer passed in must
// outlive the Face. That is why the tests keep the mapped file or the subset in a local declared
// earlier. The index picks a face inside a collection. When loading fails, loaded stays false and
// the destructor leaves face alone.
struct Face {
  Face(FT_Library library, std::string_view bytes, int index = 0) {
    loaded = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                static_cast<FT_Long>(bytes.size()), index, &face) == 0;
  }
  ~Face() {
    if (loaded) FT_Done_Face(face);
  }
  // The number of outline points of a glyph, all components drawn; -1 when it cannot be loaded.
  int points(FT_UInt glyph) const {
    // With FT_LOAD_NO_SCALE the outline comes in font units, so no character size has to be set
    // first and the counts of two faces can be compared directly.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return -1;
    return face->glyph->outline.n_points;
  }
  FT_Face face = nullptr;
  bool loaded = false;
};

std::string regularFontPath() { return pdf::fontDirectory() + "/JetBrainsMono-Regular.ttf"; }

TEST(TrueTypeSubset, KeepsThePrintedGlyphsAndTheComponentsOfComposites) {
  const auto file = pdf::MappedFile::open(regularFontPath());
  ASSERT_TRUE(file.success()) << file.error();
  FreeType freeType;
  const Face whole(freeType.library, (*file)->bytes());
  ASSERT_TRUE(whole.loaded);
  const FT_UInt a = FT_Get_Char_Index(whole.face, 'A');
  const FT_UInt b = FT_Get_Char_Index(whole.face, 'B');
  const FT_UInt aWithDiaeresis = FT_Get_Char_Index(whole.face, 0xC4);  // built from "A" and a diaeresis
  // FreeType answers 0 for a character the font lacks. One zero factor makes the product zero, so
  // this single check covers all three characters.
  ASSERT_NE(a * b * aWithDiaeresis, 0u);

  // Only the composite glyph is asked for. That "A" and glyph 0 survive as well, as checked below,
  // has to come from the subsetter adding them itself.
  const Result<std::string> subset =
      pdf::subsetTrueType((*file)->bytes(), 0, {static_cast<std::uint16_t>(aWithDiaeresis)});
  ASSERT_TRUE(subset.success()) << subset.error();
  // A file that kept all outlines would still pass the comparisons of kept glyphs; the size limit
  // shows that the unused ones were really dropped.
  EXPECT_LT(subset->size(), (*file)->bytes().size() / 4);
  const Face cut(freeType.library, *subset);
  ASSERT_TRUE(cut.loaded) << "FreeType cannot read the subset";
  EXPECT_EQ(cut.face->num_glyphs, whole.face->num_glyphs) << "glyph ids are kept";
  EXPECT_EQ(cut.points(aWithDiaeresis), whole.points(aWithDiaeresis));
  EXPECT_GT(cut.points(aWithDiaeresis), whole.points(a)) << "the diaeresis component is missing";
  EXPECT_EQ(cut.points(a), whole.points(a)) << "a component is kept as a glyph of its own";
  EXPECT_EQ(cut.points(b), 0) << "a glyph nobody printed keeps its outline";
  EXPECT_EQ(cut.points(0), whole.points(0)) << "the missing-glyph box is always kept";
}

TEST(TrueTypeSubset, RefusesFilesItCannotCut) {
  const auto file = pdf::MappedFile::open(regularFontPath());
  ASSERT_TRUE(file.success()) << file.error();
  const std::string_view font = (*file)->bytes();
  // The collection case gives its length, 16, explicitly because the literal contains null bytes,
  // and a std::string built from the bare literal would stop at the first one.
  const struct {
    const char* name;
    std::string bytes;
    int index;
  } cases[] = {
      {"not a font", "plain text, not a font program", 0},
      {"CFF outlines", std::string("OTTO") + std::string(32, '\0'), 0},
      {"cut after its table directory", std::string(font.substr(0, 400)), 0},
      {"a face a single font does not have", std::string(font), 3},
      {"a collection without that face", std::string("ttcf\0\1\0\0\0\0\0\1\0\0\0\20", 16), 2},
  };
  for (const auto& c : cases) {
    const Result<std::string> subset = pdf::subsetTrueType(c.bytes, c.index, {1, 2, 3});
    // The one case expected to succeed is recognised by its index, so another refusal case must
    // not use index 3.
    if (c.index == 3) {
      // A plain font file has one face: the index only matters in a collection, so the file is still cut.
      EXPECT_TRUE(subset.success()) << c.name;
      continue;
    }
    EXPECT_FALSE(subset.success()) << c.name;
  }
}

TEST(TrueTypeSubset, CutsAFaceOfACollection) {
  const std::filesystem::path collection = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  if (!std::filesystem::exists(collection)) GTEST_SKIP() << "no font collection installed (fonts-wqy-microhei)";
  const auto file = pdf::MappedFile::open(collection.string());
  ASSERT_TRUE(file.success()) << file.error();
  FreeType freeType;
  // Face indices count from zero, so 1 is the second face of the collection. The same index goes
  // to the subsetter below.
  const Face whole(freeType.library, (*file)->bytes(), 1);
  ASSERT_TRUE(whole.loaded);
  const FT_UInt ni = FT_Get_Char_Index(whole.face, 0x4F60);  // 你
  ASSERT_NE(ni, 0u);
  const Result<std::string> subset = pdf::subsetTrueType((*file)->bytes(), 1, {static_cast<std::uint16_t>(ni)});
  ASSERT_TRUE(subset.success()) << subset.error();
  // Opened with the default index 0: the cut face must be the first one in the subset, whatever
  // its index was in the collection.
  const Face cut(freeType.library, *subset);
  ASSERT_TRUE(cut.loaded);
  EXPECT_EQ(cut.points(ni), whole.points(ni));
  // points() gives -1 for a glyph that cannot be loaded and 0 for an empty one, so two failures
  // would compare equal above. This line rules that out.
  EXPECT_GT(cut.points(ni), 0);
}

TEST(PdfWriters, AFaceWithoutTrueTypeOutlinesIsPrintedThroughCairo) {
  const std::string cff = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  if (!std::filesystem::exists(cff)) GTEST_SKIP() << "no font with CFF outlines installed (fonts-urw-base35)";
  FreeType freeType;
  FT_Face ft = nullptr;
  ASSERT_EQ(FT_New_Face(freeType.library, cff.c_str(), 0, &ft), 0);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  pdf::rememberFaceFile(face, pdf::FaceFile{cff, 0, ft});
  pdf::GlyphRun run{face, {}};
  double x = 108;
  for (const char c : std::string("Sans")) {
    run.glyphs.push_back(pdf::PlacedGlyph{FT_Get_Char_Index(ft, static_cast<FT_ULong>(c)), x, 0.5, char32_t(c)});
    x += 6;
  }

  // The same run goes to both writers. The direct one must report the refusal through accepts()
  // and must also fail in finish(), so that a caller who skips the first check still gets no file.
  pdf::DirectPdf direct(612, 792, "x");
  direct.glyphs(run, 12, 72);
  EXPECT_FALSE(direct.accepts());
  EXPECT_FALSE(direct.finish().success());

  // Declared outside the block so that the result outlives the cairo writer, which is destroyed at
  // the closing brace before the bytes are used.
  Result<std::string> bytes = Result<std::string>::failure("not drawn");
  {
    pdf::CairoPdf cairo(612, 792, "x");
    cairo.glyphs(run, 12, 72);
    cairo.endPage();
    bytes = cairo.finish();
  }
  ASSERT_TRUE(bytes.success()) << bytes.error();
  const std::filesystem::path folder = testing::temporaryFolder("cairo-pdf");
  testing::writeFile(folder / "out.pdf", *bytes);
  const std::string text = testing::run("pdftotext '" + (folder / "out.pdf").string() + "' -");
  const std::string fonts = testing::run("pdffonts '" + (folder / "out.pdf").string() + "'");
  std::filesystem::remove_all(folder);
  // Finding the word shows that the characters given with the glyphs reached the file as text, and
  // the font name below shows that the face itself was used, not a substitute.
  EXPECT_NE(text.find("Sans"), std::string::npos) << text;
  EXPECT_NE(fonts.find("NimbusSans-Regular"), std::string::npos) << fonts;
  cairo_font_face_destroy(face);  // the face stays remembered, but nothing draws with it again
}

}  // namespace
}  // namespace varlune::interchange
