// The interchange area answered through the method table, as the interface calls it.
#include "engine/bridge/areas/InterchangeMethods.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace varlune::bridge {
namespace {

class InterchangeMethodsTest : public ::testing::Test {
 protected:
  InterchangeMethodsTest() {
    // Jobs run at once; their answers still travel back through the loop.
    registerInterchangeMethods(table, scheduler, [](std::function<void()> job) { job(); });
  }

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
  EXPECT_EQ(document->blocks.size(), 3u);

  const Json fdx = call("interchange.importFdx",
                        {{"text", "<FinalDraft><Content><Paragraph Type=\"Lyrics\"><Text>La</Text></Paragraph></Content></FinalDraft>"}});
  EXPECT_EQ(fdx["result"]["success"], true);
  EXPECT_EQ(fdx["result"]["warnings"], Json::array({"Unknown paragraph type: Lyrics, treating as Action"}));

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

TEST_F(InterchangeMethodsTest, ExportsTextFormatsWithTheTitlePage) {
  const Json fountain = call("interchange.exportFountain",
                             {{"document", script()}, {"title", "Kitchen"}, {"titlePage", {{"title", "Kitchen"}}}});
  EXPECT_EQ(fountain["result"],
            (Json{{"success", true}, {"fileName", "Kitchen.fountain"}, {"mediaType", "text/plain;charset=utf-8"},
                  {"content", "Title: Kitchen\n\n===\n\n.INT. KITCHEN - NIGHT\n\n@MARY\nTea & toast?"}}));
  const Json fdx = call("interchange.exportFdx", {{"document", script()}, {"title", "Kitchen"}, {"titlePage", nullptr}});
  EXPECT_EQ(fdx["result"]["fileName"], "Kitchen.fdx");
  EXPECT_NE(fdx["result"]["content"].get<std::string>().find("<Text>Tea &amp; toast?</Text>"), std::string::npos);

  EXPECT_EQ(call("interchange.exportFdx", {{"document", "{"}, {"title", "x"}})["result"],
            (Json{{"success", false}, {"error", "Failed to convert script to FDX format"}}));
  EXPECT_EQ(call("interchange.exportFountain", {{"document", script()}, {"title", "x"}, {"titlePage", {{"title", 1}}}})["result"]["error"],
            "Title page field 'title' must be a string");
  EXPECT_EQ(call("interchange.exportFountain", {{"title", "x"}})["error"]["code"], kInvalidParams);
}

TEST_F(InterchangeMethodsTest, ExportsPdfBytesAsBase64) {
  const Json pdf = call("interchange.exportPdf", {{"document", script()}, {"title", "Kitchen"}});
  ASSERT_EQ(pdf["result"]["success"], true) << pdf.dump().substr(0, 300);
  EXPECT_EQ(pdf["result"]["saved"], false);
  EXPECT_EQ(pdf["result"]["fileName"], "Kitchen.pdf");
  EXPECT_EQ(pdf["result"]["data"].get<std::string>().rfind("JVBERi0", 0), 0u);  // "%PDF-"

  const Json empty = call("interchange.exportPdf", {{"document", ""}, {"title", "Kitchen"}});
  EXPECT_EQ(empty["result"], (Json{{"success", false}, {"saved", false}, {"error", "No content to export"}}));
}

TEST_F(InterchangeMethodsTest, PaginatesTheStoredDocument) {
  const Json pages = call("interchange.paginate", {{"document", script()}});
  EXPECT_EQ(pages["result"]["pageStarts"],
            Json::array({{{"key", "1"}, {"index", 1}, {"pageNumber", 2}, {"isManualBreak", true}}}));
  EXPECT_EQ(call("interchange.paginate", {{"document", "[]"}})["error"]["code"], kFailed);
}

}  // namespace
}  // namespace varlune::bridge
