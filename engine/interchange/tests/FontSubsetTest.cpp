// The subset font program read back with FreeType: the printed glyphs keep their outlines (a composite glyph its
// components too), the rest are empty, and a damaged or foreign file is refused instead of read past its end.
#include "engine/interchange/pdf/FontFaces.hpp"
#include "engine/interchange/pdf/MappedFile.hpp"
#include "engine/interchange/pdf/TrueTypeSubset.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>

namespace varlune::interchange {
namespace {

struct FreeType {
  FreeType() { FT_Init_FreeType(&library); }
  ~FreeType() { FT_Done_FreeType(library); }
  FT_Library library = nullptr;
};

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
  ASSERT_NE(a * b * aWithDiaeresis, 0u);

  const Result<std::string> subset =
      pdf::subsetTrueType((*file)->bytes(), 0, {static_cast<std::uint16_t>(aWithDiaeresis)});
  ASSERT_TRUE(subset.success()) << subset.error();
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
  const Face whole(freeType.library, (*file)->bytes(), 1);
  ASSERT_TRUE(whole.loaded);
  const FT_UInt ni = FT_Get_Char_Index(whole.face, 0x4F60);  // 你
  ASSERT_NE(ni, 0u);
  const Result<std::string> subset = pdf::subsetTrueType((*file)->bytes(), 1, {static_cast<std::uint16_t>(ni)});
  ASSERT_TRUE(subset.success()) << subset.error();
  const Face cut(freeType.library, *subset);
  ASSERT_TRUE(cut.loaded);
  EXPECT_EQ(cut.points(ni), whole.points(ni));
  EXPECT_GT(cut.points(ni), 0);
}

}  // namespace
}  // namespace varlune::interchange
