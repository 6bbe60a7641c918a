// Search across scripts and comments: matching, limits, titles, snippets, ordering, compressed content, and the
// selection the editor makes for a hit.
#include "engine/analysis/search/HitLocation.hpp"
#include "engine/analysis/search/ScriptSearch.hpp"
#include "engine/analysis/search/SearchableText.hpp"
#include "engine/document/testing/GeneratedScreenplay.hpp"
#include "engine/analysis/tests/DocumentBuilder.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/ContentManager.hpp"

#include <gtest/gtest.h>

namespace varlune::analysis {
namespace {

using namespace testing;

// Records held in memory, decoded through the store's content manager like the real source.
class MemorySource final : public SearchSource {
 public:
  // With failing set, the error comes from this call alone; the other methods ignore the flag.
  // Trashed projects are returned too, so leaving them out is the work of the search.
  Result<std::vector<SearchProject>> projectsOfUser(const std::string& userId) override {
    if (failing) return Result<std::vector<SearchProject>>::failure("database is locked");
    std::vector<SearchProject> out;
    for (const auto& [owner, project] : projects) {
      if (owner == userId) out.push_back(project);
    }
    return out;
  }
  // Returns matches in the order they were added, trashed scripts included, which lets the tests
  // check both the ordering and the filtering done by the search.
  Result<std::vector<SearchScript>> scriptsOfProjects(const std::vector<std::string>& projectIds) override {
    std::vector<SearchScript> out;
    for (const auto& script : scripts) {
      if (std::find(projectIds.begin(), projectIds.end(), script.projectId) != projectIds.end()) out.push_back(script);
    }
    return out;
  }
  // Resolved comments are handed over like open ones, again leaving the choice to the search.
  Result<std::vector<SearchNote>> notesOfScripts(const std::vector<std::string>& scriptIds) override {
    std::vector<SearchNote> out;
    for (const auto& note : notes) {
      if (std::find(scriptIds.begin(), scriptIds.end(), note.scriptId) != scriptIds.end()) out.push_back(note);
    }
    return out;
  }
  // Content stays encoded in the script record until it is asked for here, so a text that cannot
  // be decoded fails for its own script and not for the whole list.
  Result<std::string> loadContent(const SearchScript& script) override {
    return content.loadContent(script.id, script.content, script.isCompressed);
  }

  void addScript(std::string id, std::string projectId, const document::Document& document, bool compress = false) {
    std::string text = document::writeDocument(document);
    // The text is copied, not moved, because the compressing branch below still needs it.
    SearchScript script{id, "Title of " + id, std::move(projectId), text, false, false};
    if (compress) {
      script.content = store::compressText(text);
      // The flag has to change together with the content, since loadContent passes both on and the
      // decoder relies on the flag.
      script.isCompressed = true;
    }
    scripts.push_back(std::move(script));
  }

  // Declared before the content manager, which takes it in its initialiser; members are
  // initialised in declaration order.
  ManualScheduler clock;
  store::ContentManager content{clock};
  std::vector<std::pair<std::string, SearchProject>> projects{{"user-1", {"project-1", "Features", false}},
                                                              {"user-2", {"project-2", "Not mine", false}}};
  std::vector<SearchScript> scripts;
  std::vector<SearchNote> notes;
  bool failing = false;
};

// The folded texts kept between searches, as the engine keeps them.
FoldedTextCache texts{kFoldedTextBytes};

// Searches as user-1 with a limit of 30. The cache is shared by the tests while ids such as "s1"
// return with other contents, so correct results also depend on the cache telling contents apart
// and not just ids.
std::vector<SearchResult> search(MemorySource& source, const std::string& query, const std::string& active = "") {
  return searchScripts(source, texts, {query, "user-1", 30, active});
}

TEST(ScriptSearch, FindsTextIgnoringCaseAndReportsItAsWritten) {
  MemorySource source;
  source.addScript("s1", "project-1",
                   doc({action("Opening words."), heading("INT. KITCHEN - NIGHT"), action("The kettle boils.")}));
  const auto results = search(source, "kitchen");
  ASSERT_EQ(results.size(), 1u);
  const SearchResult& hit = results[0];
  EXPECT_EQ(hit.id, "script-s1-20");  // offset in the joined text: "Opening words.\nINT. " is 20 units
  EXPECT_EQ(hit.type, SearchHitType::Script);
  EXPECT_EQ(hit.title, "INT. KITCHEN - NIGHT");  // a match in a heading takes that heading
  EXPECT_EQ(hit.matchedText, "KITCHEN");
  // The zero-based index of the block: the opening action is 0 and the heading 1.
  EXPECT_EQ(hit.matchIndex, 1);
  // The context reaches both ends of this short text, so no dots are added, and the line feeds
  // between blocks stay in the excerpt.
  EXPECT_EQ(hit.excerpt, "Opening words.\nINT. KITCHEN - NIGHT\nThe kettle boils.");
  EXPECT_EQ(hit.projectName, "Features");
  EXPECT_EQ(hit.scriptTitle, "Title of s1");
  EXPECT_EQ(search(source, "opening")[0].title, "Script Content");  // above the first heading
}

TEST(ScriptSearch, RefusesQueriesShorterThanTwoCharactersAfterTrimming) {
  MemorySource source;
  source.addScript("s1", "project-1", doc({action("ab xab ab a a")}));
  EXPECT_TRUE(search(source, "a").empty());
  EXPECT_TRUE(search(source, "a ").empty());  // 2 characters typed, 1 after trimming
  EXPECT_TRUE(search(source, "   ").empty());
  // Matches at offsets 0, 4 and 7. The one inside "xab" counts, as a query need not start at a
  // word.
  EXPECT_EQ(search(source, "ab").size(), 3u);
  // The leading space is part of the query, so only offset 6 matches: the first "ab" has nothing
  // before it and the second follows an "x". Trimming decides whether the query is long enough,
  // not what is looked for.
  EXPECT_EQ(search(source, " ab").size(), 1u);  // used untrimmed
}

TEST(ScriptSearch, TakesFiveHitsPerScriptAndThirtyInAll) {
  MemorySource source;
  source.addScript("eight", "project-1", doc({action("ox ox ox ox ox ox ox ox")}));
  source.addScript("other", "project-1", doc({action("ox")}));
  source.notes.push_back({"n1", "eight", "an ox and another ox", "comment-1", false});
  auto results = search(source, "ox");
  // Five of the eight hits in the first script, one in the other and one comment. The comment
  // belongs to the first script, yet it comes after the other script's hit.
  ASSERT_EQ(results.size(), 7u);
  EXPECT_EQ(results[4].scriptId, "eight");
  EXPECT_EQ(results[5].scriptId, "other");
  EXPECT_EQ(results[6].type, SearchHitType::Note);  // at most one hit per comment

  MemorySource many;
  for (int i = 0; i < 8; ++i) many.addScript("s" + std::to_string(i), "project-1", doc({action("ox ox ox ox ox")}));
  // Eight scripts with five hits each would give 40, so the overall limit cuts in. The next line
  // shows that this limit comes from the query.
  EXPECT_EQ(search(many, "ox").size(), 30u);
  EXPECT_EQ(searchScripts(many, texts, {"ox", "user-1", 12, ""}).size(), 12u);
}

TEST(ScriptSearch, SearchesCompressedScriptsAndSkipsUndecodableOnes) {
  MemorySource source;
  document::Document big;
  for (int i = 0; i < 200; ++i) big.blocks.push_back(action("Filler paragraph number " + std::to_string(i) + "."));
  big.blocks.push_back(heading("INT. VAULT - NIGHT"));
  big.blocks.push_back(action("The needle in the haystack."));
  source.addScript("packed", "project-1", big, /*compress=*/true);
  // Marked as compressed but not decodable. It sits between two good scripts to show that the
  // search passes over it and still reaches the one after it.
  source.scripts.push_back({"broken", "Broken", "project-1", "\xE2\x80\xBF not a compressed text", true, false});
  source.addScript("plain", "project-1", doc({action("Another needle.")}));
  const auto results = search(source, "NEEDLE");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].scriptId, "packed");
  EXPECT_EQ(results[0].title, "INT. VAULT - NIGHT");
  // The 200 filler paragraphs take blocks 0 to 199 and the heading takes 200, which puts the
  // needle in 201.
  EXPECT_EQ(results[0].matchIndex, 201);
  EXPECT_EQ(results[0].excerpt.substr(0, 3), "...");
  EXPECT_EQ(results[1].scriptId, "plain");
}

TEST(ScriptSearch, LeavesOutResolvedCommentsTrashAndOtherUsers) {
  MemorySource source;
  source.projects.push_back({"user-1", {"project-trash", "Trashed", true}});
  source.addScript("s1", "project-1", doc({action("nothing here")}));
  source.addScript("s-in-trashed-project", "project-trash", doc({action("secret plan")}));
  source.addScript("s-not-mine", "project-2", doc({action("secret plan")}));
  source.addScript("s-trashed", "project-1", doc({action("secret plan")}));
  // Marks the script added just above, so this line must directly follow that call.
  source.scripts.back().deleted = true;
  source.notes = {
      {"n-open", "s1", "Remember: the big secret is out, keep it quiet until the premiere.", "comment-open", false},
      {"n-resolved", "s1", "Old secret", "comment-resolved", true},
      {"n-trashed", "s-trashed", "secret", "comment-x", false},
  };
  const auto results = search(source, "secret");
  // The word occurs in three scripts and three comments. A trashed project, another user's
  // project, a trashed script, a resolved comment and a comment on a trashed script rule out five
  // of the six.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, "note-n-open");
  EXPECT_EQ(results[0].title, "Comment");
  EXPECT_EQ(results[0].matchIndex, 0);
  EXPECT_EQ(results[0].inlineMarkId, "comment-open");
  // A comment's excerpt keeps 30 characters on each side of the match. Only 18 precede "secret",
  // so there are no dots in front, while the text after it is cut in the middle of "the".
  EXPECT_EQ(results[0].excerpt, "Remember: the big secret is out, keep it quiet until t...");
}

TEST(ScriptSearch, PutsTheActiveScriptFirstThenScriptHitsBeforeComments) {
  MemorySource source;
  source.addScript("first", "project-1", doc({action("clue clue clue")}));
  source.addScript("active", "project-1", doc({action("one clue")}));
  source.notes = {{"n-first", "first", "clue", "comment-1", false}, {"n-active", "active", "clue", "comment-2", false}};
  std::vector<std::string> ids;
  for (const auto& result : search(source, "clue", "active")) ids.push_back(result.id);
  // The active script was added second but leads, and even its comment ranks above script hits
  // elsewhere. Within one script, hits follow their offsets: 0, 5 and 10.
  EXPECT_EQ(ids, (std::vector<std::string>{"script-active-4", "note-n-active", "script-first-0", "script-first-5",
                                           "script-first-10", "note-n-first"}));
}

TEST(ScriptSearch, ReturnsNothingWhenTheStoreFails) {
  MemorySource source;
  source.addScript("s1", "project-1", doc({action("findable")}));
  // The script does contain the word, so the empty result can only come from the failure, which
  // reaches the caller as no hits.
  source.failing = true;
  EXPECT_TRUE(search(source, "findable").empty());
}

TEST(ScriptSearch, GivesTheEditorTheRunAndRangeToSelect) {
  using document::makeComment;
  using document::makeText;
  MemorySource source;
  // The action reads "The bold claim stands." in four runs. The query below starts in the bold run
  // and ends in the comment run.
  source.addScript("s1", "project-1",
                   doc({heading("INT. HALL"), document::makePageBreak(),
                        withRuns("action", {makeText("The "), makeText("bold", document::format::BOLD),
                                            makeComment(" claim", "comment-1"), makeText(" stands.")}),
                        action("end of one"), action("start of two")}));
  auto results = search(source, "boLD cl");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].matchIndex, 1);  // page breaks are no blocks
  // The page break does count among the root's children, so the block with index 1 is node 2. The
  // editor needs the node index to find the paragraph.
  EXPECT_EQ(results[0].nodeIndex, 2u);
  ASSERT_TRUE(results[0].selection.has_value());
  EXPECT_EQ(results[0].selection->runIndex, 1u);  // only the part inside the first run is selected
  EXPECT_EQ(results[0].selection->startOffset, 0u);
  // Offsets count from the start of the run, not of the paragraph. The match is seven characters
  // long, but the bold run holds only its first four.
  EXPECT_EQ(results[0].selection->endOffset, 4u);

  // Across the end of a paragraph: found, belongs to the first paragraph, selects nothing.
  results = search(source, "one\nstart");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].matchIndex, 2);
  EXPECT_FALSE(results[0].selection.has_value());

  const document::Document withBreak =
      doc({withRuns("action", {makeText("ab"), document::makeLinebreak(), makeText("cdXY")})});
  // A line break reads as "\n" and counts in the walk, so the range after it is exact.
  const auto selection = locateHit(withBreak, 0, "xy");
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->runIndex, 2u);
  // The paragraph reads "ab\ncdXY", with the match at offset 5. The third run starts at 3, after
  // two letters and the line break, so the range inside it begins at 5 - 3 = 2.
  EXPECT_EQ(selection->startOffset, 2u);
  EXPECT_EQ(selection->endOffset, 4u);
  EXPECT_FALSE(locateHit(withBreak, 0, "\ncd").has_value());  // starts on the line break: nothing to select
}

// Two separate readers must agree here, because the search finds hits through the one-pass reading
// while their node indexes refer to the tree. A change to how one of them joins or skips blocks
// has to be made in the other as well.
TEST(SearchableText, ReadsTheStoredTextAsTheTreeReadsIt) {
  // The one-pass reading of the stored text against the plain walk over the document tree.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const document::Document document = document::testing::generateScreenplay(12, seed);
    const SearchableText fromTree = buildSearchableText(document);
    const auto fromText = buildSearchableText(std::string_view(document::writeDocument(document)));
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(fromText->text, fromTree.text);
    EXPECT_EQ(fromText->folded, fromTree.folded);
    // The sizes must match before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(fromText->blocks.size(), fromTree.blocks.size());
    for (std::size_t i = 0; i < fromTree.blocks.size(); ++i) {
      EXPECT_EQ(fromText->blocks[i].type, fromTree.blocks[i].type);
      EXPECT_EQ(fromText->blocks[i].nodeIndex, fromTree.blocks[i].nodeIndex);
      EXPECT_EQ(fromText->blocks[i].start, fromTree.blocks[i].start);
    }
  }
  // Keys in another order than the program writes them, as importers may write them.
  const auto reordered = buildSearchableText(std::string_view(
      R"({"root":{"type":"root","children":[{"children":[{"text":"Hi","type":"text"}],"scriptType":"action",)"
      R"("type":"script-paragraph"},{"type":"page-break"},{"type":"outline","outlineLevel":1,)"
      R"("children":[{"type":"text","text":"# Act"}]}]}})"));
  ASSERT_TRUE(reordered.has_value());
  // In the first paragraph the children come before the keys that name its type, so a reader
  // cannot rely on knowing the type first. The page break adds neither text nor a second line
  // feed, and the outline keeps its "# " marker.
  EXPECT_EQ(reordered->text, U"Hi\n# Act");
  EXPECT_EQ(reordered->blocks.at(1).nodeIndex, 2u);
  EXPECT_EQ(reordered->blocks.at(1).type, "outline");
  // A text that breaks off gives no value at all, which callers can tell apart from a script
  // without text.
  EXPECT_FALSE(buildSearchableText(std::string_view("{\"root\":")).has_value());
}

}  // namespace
}  // namespace varlune::analysis
