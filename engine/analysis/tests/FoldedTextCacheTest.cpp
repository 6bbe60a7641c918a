// The searchable texts kept on disk: read back by a fresh cache (a restart) without loading the script, and never
// taken for a script whose stored content changed, for another script, or from a torn file.
#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/analysis/tests/DocumentBuilder.hpp"
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace varlune::analysis {
namespace {

using namespace testing;

class FoldedTextCacheTest : public ::testing::Test {
 protected:
  FoldedTextCacheTest() : folder(std::filesystem::temp_directory_path() / "varlune-folded-text-test") {
    std::filesystem::remove_all(folder);
  }
  ~FoldedTextCacheTest() override { std::filesystem::remove_all(folder); }

  // The folded text through a fresh cache over the kept folder; counts the loads it needed.
  std::string afterRestart(const SearchScript& script) {
    FoldedTextCache cache(1 << 20);
    cache.keepOnDisk(folder);
    const auto text = cache.foldedText(script, [&] {
      ++loads;
      return Result<std::string>(script.content);
    });
    return text ? *text : std::string("<none>");
  }

  std::filesystem::path folder;
  int loads = 0;
};

SearchScript scriptWith(std::string id, std::string_view words) {
  return SearchScript{std::move(id), "Title", "project-1", document::writeDocument(doc({heading("INT. HOUSE"), action(words)})),
                      false, false};
}

TEST_F(FoldedTextCacheTest, AStartAfterTheFirstSearchReadsTheKeptTextsWithoutLoadingTheScripts) {
  const SearchScript script = scriptWith("script-1", "Marta Tastes It");
  EXPECT_EQ(afterRestart(script), "int. house\nmarta tastes it");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(afterRestart(script), "int. house\nmarta tastes it");
  EXPECT_EQ(loads, 1);  // read from the kept file

  const SearchScript edited = scriptWith("script-1", "Marta spits it out");
  EXPECT_EQ(afterRestart(edited), "int. house\nmarta spits it out");
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(afterRestart(edited), "int. house\nmarta spits it out");
  EXPECT_EQ(loads, 2);
}

TEST_F(FoldedTextCacheTest, NeverTakesAFileThatIsTornOrBelongsToAnother) {
  const SearchScript script = scriptWith("script-1", "Marta tastes it");
  afterRestart(script);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  const std::filesystem::path kept = std::filesystem::directory_iterator(folder)->path();
  std::string whole;
  {
    std::ifstream in(kept, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const std::string& broken : {whole.substr(0, whole.size() - 3), whole + "extra", std::string("garbage")}) {
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << broken;
    loads = 0;
    EXPECT_EQ(afterRestart(script), "int. house\nmarta tastes it");
    EXPECT_EQ(loads, 1) << broken.size();
  }
  // The same stored content under another script's id is that script's own text, loaded for it.
  SearchScript other = script;
  other.id = "script-2";
  loads = 0;
  afterRestart(other);
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace varlune::analysis
