// The interchange area answered through the method table, as the interface calls it.
#include "engine/bridge/areas/InterchangeMethods.hpp"
#include "engine/bridge/SaveDialog.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace varlune::bridge {
namespace {

// Runs the interchange area without threads: export jobs run in place and a manual scheduler
// stands for the loop, so each test decides when answers arrive.
class InterchangeMethodsTest : public ::testing::Test {
 protected:
  InterchangeMethodsTest() {
    // Jobs run at once; their answers still travel back through the loop.
    registerInterchangeMethods(table, scheduler, [](std::function<void()> job) { job(); });
  }

  // Dispatches, then drains the scheduler, because an answer may be waiting there as a task;
  // without runPending() it would not have arrived yet. Exactly one answer is expected. If none
  // came, a null Json is returned, so the caller's own checks fail instead of reading past the end
  // of the vector.
  Json call(const std::string& method, Json params) {
    std::vector<Json> answers;
    table.dispatch(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                   [&answers](Json answer) { answers.push_back(std::move(answer)); });
    scheduler.runPending();
    EXPECT_EQ(answers.size(), 1u) << method;
    return answers.empty() ? Json() : answers[0];
  }

  ManualScheduler scheduler;
  MethodTable table;
};

// Opens with a page break so that the exports and the pagination have one to show, and has an
// ampersand in the dialogue, which FDX must escape and Fountain must not.
std::string script() {
  document::Document document;
  document.blocks.push_back(document::makePageBreak());
  document.blocks.push_back(document::makeScriptParagraph("heading", "INT. KITCHEN - NIGHT"));
  document.blocks.push_back(document::makeScriptParagraph("character", "MARY"));
  document.blocks.push_back(document::makeScriptParagraph("dialogue", "Tea & toast?"));
  return document::writeDocument(document);
}

TEST_F(InterchangeMethodsTest, ImportsFountainAndFinalDraftTexts) {
  const Json fountain = call("interchange.importFountain", {{"text", "INT. HOUSE - DAY\n\nBOB\nHi."}, {"fileName", "a.fountain"}});
  ASSERT_EQ(fountain["result"]["success"], true) << fountain.dump();
  const auto document = document::readDocument(fountain["result"]["content"].get<std::string>());
  ASSERT_TRUE(document.success());
  // The heading, the character cue and the dialogue; the empty line between them makes no block of
  // its own.
  EXPECT_EQ(document->blocks.size(), 3u);

  // No file name is passed here, and the import goes ahead without checking an extension. A
  // paragraph type it does not know costs a warning, not the import.
  const Json fdx = call("interchange.importFdx",
                        {{"text", "<FinalDraft><Content><Paragraph Type=\"Lyrics\"><Text>La</Text></Paragraph></Content></FinalDraft>"}});
  EXPECT_EQ(fdx["result"]["success"], true);
  EXPECT_EQ(fdx["result"]["warnings"], Json::array({"Unknown paragraph type: Lyrics, treating as Action"}));

  // Refusals of this kind are successful calls whose result says success false, so they are read
  // from "result". The last FDX text is well-formed and is refused for its .xml name alone. Offset
  // 11 is the final character of the 12-character "<FinalDraft>".
  const struct {
    const char* method;
    Json params;
    Json expected;
  } refusals[] = {
      {"interchange.importFountain", {{"text", "x"}, {"fileName", "a.txt"}},
       {{"success", false}, {"error", "Invalid file type. Please select a .fountain file."}}},
      {"interchange.importFdx", {{"text", "<FinalDraft>"}, {"fileName", "a.fdx"}},
       {{"success", false}, {"error", "XML parsing error: Start-end tags mismatch at offset 11"},
        {"errorName", "FDXParseError"}, {"code", "XML_PARSE_ERROR"}}},
      {"interchange.importFdx", {{"text", "<FinalDraft/>"}, {"fileName", "a.xml"}},
       {{"success", false}, {"error", "Invalid file extension. Please select a .fdx file."},
        {"errorName", "FDXValidationError"}}},
  };
  for (const auto& refusal : refusals) {
    EXPECT_EQ(call(refusal.method, refusal.params)["result"], refusal.expected) << refusal.params.dump();
  }
}

// In the Fountain text the title page comes first, then "===" for the page break; the heading is
// forced with a dot and the character with an at sign. FDX is XML, so the ampersand must come out
// as an entity.
TEST_F(InterchangeMethodsTest, ExportsTextFormatsWithTheTitlePage) {
  const Json fountain = call("interchange.exportFountain",
                             {{"document", script()}, {"title", "Kitchen"}, {"titlePage", {{"title", "Kitchen"}}}});
  EXPECT_EQ(fountain["result"],
            (Json{{"success", true}, {"fileName", "Kitchen.fountain"}, {"mediaType", "text/plain;charset=utf-8"},
                  {"content", "Title: Kitchen\n\n===\n\n.INT. KITCHEN - NIGHT\n\n@MARY\nTea & toast?"}}));
  const Json fdx = call("interchange.exportFdx", {{"document", script()}, {"title", "Kitchen"}, {"titlePage", nullptr}});
  EXPECT_EQ(fdx["result"]["fileName"], "Kitchen.fdx");
  EXPECT_NE(fdx["result"]["content"].get<std::string>().find("<Text>Tea &amp; toast?</Text>"), std::string::npos);

  // Three kinds of bad input, answered in two ways: a document that cannot be read and a title
  // page field of the wrong type end as success false in the result, while a missing "document" is
  // turned away as invalid parameters under "error".
  EXPECT_EQ(call("interchange.exportFdx", {{"document", "{"}, {"title", "x"}})["result"],
            (Json{{"success", false}, {"error", "Failed to convert script to FDX format"}}));
  EXPECT_EQ(call("interchange.exportFountain", {{"document", script()}, {"title", "x"}, {"titlePage", {{"title", 1}}}})["result"]["error"],
            "Title page field 'title' must be a string");
  EXPECT_EQ(call("interchange.exportFountain", {{"title", "x"}})["error"]["code"], kInvalidParams);
}

// Without a target the bytes come back in the answer and "saved" is false. The search is anchored
// at position 0, so it tests the beginning of the data.
TEST_F(InterchangeMethodsTest, ExportsPdfBytesAsBase64) {
  const Json pdf = call("interchange.exportPdf", {{"document", script()}, {"title", "Kitchen"}});
  ASSERT_EQ(pdf["result"]["success"], true) << pdf.dump().substr(0, 300);
  EXPECT_EQ(pdf["result"]["saved"], false);
  EXPECT_EQ(pdf["result"]["fileName"], "Kitchen.pdf");
  EXPECT_EQ(pdf["result"]["data"].get<std::string>().rfind("JVBERi0", 0), 0u);  // "%PDF-"

  const Json empty = call("interchange.exportPdf", {{"document", ""}, {"title", "Kitchen"}});
  EXPECT_EQ(empty["result"], (Json{{"success", false}, {"saved", false}, {"error", "No content to export"}}));
}

// Reads in binary mode, so that the bytes are compared as they are on disk.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(InterchangeMethodsTest, WritesExportsItselfWithoutReplacingUnlessTheWriterChoseTheFile) {
  // The folder stands in for Downloads through XDG_DOWNLOAD_DIR and starts empty, since both the
  // numbered name and the count of files below depend on what is in it.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "varlune-export-target-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ::setenv("XDG_DOWNLOAD_DIR", folder.c_str(), 1);

  // Into Downloads, twice: the second export takes a new name instead of failing or replacing the first.
  const Json first = call("interchange.exportPdf", {{"document", script()}, {"title", "Kitchen"}, {"target", "downloads"}});
  const Json second = call("interchange.exportPdf", {{"document", script()}, {"title", "Kitchen"}, {"target", "downloads"}});
  ASSERT_EQ(first["result"]["saved"], true) << first.dump();
  EXPECT_EQ(first["result"]["path"], (folder / "Kitchen.pdf").string());
  EXPECT_EQ(second["result"]["fileName"], "Kitchen-1.pdf");
  // Once the engine has written the file itself, the answer names it and leaves the bytes out.
  EXPECT_FALSE(second["result"].contains("data"));
  EXPECT_EQ(fileText(folder / "Kitchen-1.pdf").rfind("%PDF-", 0), 0u);

  // At a path the save dialog chose: an existing file there is replaced whole, and no temporary file is left.
  const std::filesystem::path chosen = folder / "chosen.fountain";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the export starts. It is longer than the new text, so a file merely written over from the
  // start would show a leftover tail.
  std::ofstream(chosen) << "old text that is much longer than the new one";
  const Json replaced = call("interchange.exportFountain",
                             {{"document", script()}, {"title", "Kitchen"}, {"target", "path"}, {"path", chosen.string()}});
  EXPECT_EQ(replaced["result"]["path"], chosen.string()) << replaced.dump();
  EXPECT_EQ(fileText(chosen), "===\n\n.INT. KITCHEN - NIGHT\n\n@MARY\nTea & toast?");
  // The three entries are Kitchen.pdf, Kitchen-1.pdf and chosen.fountain; a temporary file left
  // behind would make four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);

  // A relative path, a path whose folder does not exist and a path that is itself a folder are
  // each refused.
  for (const std::string& bad : {std::string("relative.fdx"), (folder / "missing" / "a.fdx").string(), folder.string()}) {
    const Json refused =
        call("interchange.exportFdx", {{"document", script()}, {"title", "x"}, {"target", "path"}, {"path", bad}});
    EXPECT_EQ(refused["result"]["success"], false) << bad;
  }
  ::unsetenv("XDG_DOWNLOAD_DIR");
  std::filesystem::remove_all(folder);
}

// The import takes the note's text out as a separate entry, linked to its place in the document by
// inlineMarkId. The export writes the text that the caller passes for that id, here the edited
// "less salt", and not the one first read.
TEST_F(InterchangeMethodsTest, AFountainNoteReadInIsWrittenOutWithTheTextsThePageHolds) {
  const Json imported = call("interchange.importFountain",
                             {{"text", "Title: Probe\n\nMarta tastes it. [[check the salt]]\n"}, {"fileName", "a.fountain"}});
  ASSERT_EQ(imported["result"]["success"], true) << imported.dump();
  EXPECT_EQ(imported["result"]["titlePage"]["title"], "Probe");
  ASSERT_EQ(imported["result"]["notes"].size(), 1u);
  const Json note = imported["result"]["notes"][0];
  EXPECT_EQ(note["content"], "check the salt");

  const std::string document = imported["result"]["content"].get<std::string>();
  const Json withNote = call("interchange.exportFountain",
                             {{"document", document}, {"title", "Probe"}, {"notes", {{note["inlineMarkId"].get<std::string>(), "less salt"}}}});
  EXPECT_NE(withNote["result"]["content"].get<std::string>().find("Marta tastes it. [[less salt]]"), std::string::npos)
      << withNote.dump();
  // Without texts for the notes the export leaves the brackets out altogether; it does not write
  // empty ones.
  const Json without = call("interchange.exportFountain", {{"document", document}, {"title", "Probe"}});
  EXPECT_EQ(without["result"]["content"].get<std::string>().find("[["), std::string::npos) << without.dump();
}

TEST_F(InterchangeMethodsTest, AsksTheWindowsSaveDialogWhereThereIsOne) {
  const Json params{{"title", "Kitchen"}, {"format", "pdf"}};
  // With no dialog installed the answer says so, which differs from a dialog the writer cancels:
  // there "available" is true and the path is null.
  EXPECT_EQ(call("interchange.chooseSavePath", params)["result"], (Json{{"available", false}, {"path", nullptr}}));

  std::vector<SaveDialogRequest> asked;
  std::optional<std::string> answer = "/tmp/chosen.pdf";
  // The lambda refers to local variables, so answer.reset() below changes the next reply from a
  // path to a cancel.
  installSaveDialog([&](const SaveDialogRequest& request, SaveDialogAnswer reply) {
    asked.push_back(request);
    reply(answer);
  });
  EXPECT_EQ(call("interchange.chooseSavePath", params)["result"], (Json{{"available", true}, {"path", "/tmp/chosen.pdf"}}));
  answer.reset();
  EXPECT_EQ(call("interchange.chooseSavePath", params)["result"], (Json{{"available", true}, {"path", nullptr}}));
  // Takes the dialog out again before the locals it refers to go out of scope; it is installed
  // outside the fixture, so the fixture's end would not remove it.
  installSaveDialog({});
  // Two, because the first call ran before the dialog was installed.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].suggestedName, "Kitchen.pdf");
  EXPECT_EQ(asked[0].typeName, "PDF Document");
  EXPECT_EQ(call("interchange.chooseSavePath", {{"title", "x"}, {"format", "doc"}})["error"]["code"], kInvalidParams);
}

// The page break is block 0, so the heading at index 1 opens page 2 and is marked as a manual
// break; page 1 is not listed. "[]" is valid JSON but no document, and here that fails the call
// itself, unlike in the exports.
TEST_F(InterchangeMethodsTest, PaginatesTheStoredDocument) {
  const Json pages = call("interchange.paginate", {{"document", script()}});
  EXPECT_EQ(pages["result"]["pageStarts"],
            Json::array({{{"key", "1"}, {"index", 1}, {"pageNumber", 2}, {"isManualBreak", true}}}));
  EXPECT_EQ(call("interchange.paginate", {{"document", "[]"}})["error"]["code"], kFailed);
}

}  // namespace
}  // namespace varlune::bridge
