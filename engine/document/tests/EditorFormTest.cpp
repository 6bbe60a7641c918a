// The form the editor is handed, on the real reader: documents the program wrote pass unchanged, documents it can
// read but the editor could not hold are completed without losing a character, and documents it refuses are refused
// with the cause alone. The pairs live beside the shared fixtures, where the interface's tests read the same files.
#include "engine/document/EditorForm.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/document/StoredDocument.hpp"
#include "engine/document/TextContent.hpp"

namespace varlune::document {
namespace {

// Without the environment variable the path is relative to the working directory, so the tests
// must then be started two levels below the source root.
std::filesystem::path fixtureFolder() {
  const char* source = std::getenv("VARLUNE_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : "../..") / "tests" / "fixtures" / "documents";
}

// Opened as binary because the results are compared byte for byte, and newline translation would
// alter them on Windows. A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Looks at the folder itself and not below it, so the "completed" and "invalid" fixtures stay out
// of the list for the main folder. The order of the files is whatever the file system gives, so
// callers must not rely on it. A missing folder throws.
std::vector<std::filesystem::path> jsonFiles(const std::filesystem::path& folder, std::string_view suffix = ".json") {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      files.push_back(entry.path());
    }
  }
  return files;
}

// Every block's characters, in order: what a writer would call the words of the script.
std::vector<std::string> wordsOf(std::string_view stored) {
  auto read = readDocument(stored);
  EXPECT_TRUE(read.success()) << read.error();
  std::vector<std::string> texts;
  // The failure is already recorded above. Returning here avoids reading a document that does not
  // exist.
  if (!read) return texts;
  for (const Block& block : read->blocks) {
    std::string text;
    // A tab is compared by the text stored in it, so a tab run holding four spaces equals the text
    // run of four spaces that editorForm makes of it.
    for (const Run& run : block.runs) text += run.type == RunType::Tab ? std::string(run.text) : std::string(runText(run));
    texts.push_back(text);
  }
  return texts;
}

TEST(EditorForm, DocumentsTheProgramWroteComeOutByteForByte) {
  const auto files = jsonFiles(fixtureFolder());
  // Guards against a wrong folder or lost fixtures, with which the loop below would check little
  // or nothing and still pass.
  ASSERT_GE(files.size(), 7u) << "fixtures missing from " << fixtureFolder();
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string stored = readFile(file);
    const auto form = editorForm(stored);
    ASSERT_TRUE(form.success()) << form.error();
    EXPECT_EQ(form.value(), stored);
  }
  EXPECT_EQ(editorForm("").value(), "") << "a script without content stays without content";
}

TEST(EditorForm, CompletesWhatTheEditorCouldNotHoldAndKeepsEveryCharacter) {
  // The longer suffix picks the input of each pair and leaves out the expected .editor.json files
  // beside it.
  const auto stored = jsonFiles(fixtureFolder() / "completed", ".stored.json");
  ASSERT_GE(stored.size(), 4u);
  for (const auto& file : stored) {
    SCOPED_TRACE(file.filename().string());
    std::string expectedName = file.filename().string();
    // Swaps the ending by position: sparse-nodes.stored.json loses its last 12 characters and
    // becomes sparse-nodes.editor.json.
    expectedName.replace(expectedName.size() - std::string_view(".stored.json").size(), std::string::npos, ".editor.json");
    const std::string text = readFile(file);
    const auto form = editorForm(text);
    ASSERT_TRUE(form.success()) << form.error();
    EXPECT_EQ(form.value(), readFile(file.parent_path() / expectedName));
    // A fixture that is already complete would prove nothing about completion, so an unchanged
    // result counts as a failure.
    EXPECT_NE(form.value(), text) << "this document needs completing";
    EXPECT_EQ(wordsOf(form.value()), wordsOf(text));
    EXPECT_EQ(editorForm(form.value()).value(), form.value()) << "completing twice changes nothing more";
  }
}

TEST(EditorForm, FillsEachGapWithTheEditorsOwnValue) {
  const auto form = editorForm(readFile(fixtureFolder() / "completed" / "sparse-nodes.stored.json"));
  ASSERT_TRUE(form.success()) << form.error();
  const auto document = readDocument(form.value());
  ASSERT_TRUE(document.success());
  const auto& blocks = document->blocks;
  ASSERT_EQ(blocks.size(), 4u);
  ASSERT_EQ(blocks[0].runs.size(), 5u);
  // Two tab runs with different outcomes: run 1 holds spaces and becomes text, while run 3 stays a
  // tab and must come out with the detail and mode of the program's own tabs.
  EXPECT_EQ(blocks[0].runs[1].type, RunType::Text) << "a tab of four spaces keeps its spaces as text";
  EXPECT_EQ(blocks[0].runs[1].text, "    ");
  EXPECT_EQ(blocks[0].runs[3].type, RunType::Tab);
  EXPECT_EQ(blocks[0].runs[3].detail, detail::UNMERGEABLE);
  EXPECT_EQ(blocks[0].runs[3].mode, "normal");
  EXPECT_EQ(blocks[1].outlineLevel, 1) << "an outline without a level is an act";
  EXPECT_EQ(blocks[2].runs[1].commentId, "");
  EXPECT_EQ(blocks[3].scriptType, "dialogue");

  const auto missing = readDocument(editorForm(readFile(fixtureFolder() / "completed" / "missing-script-type.stored.json")).value());
  ASSERT_TRUE(missing.success());
  EXPECT_EQ(missing->blocks[1].scriptType, "action") << "a paragraph without its element type is an action";
  // The next paragraph keeps its own type, so the default is applied to the paragraph that lacks
  // one and does not carry over.
  EXPECT_EQ(missing->blocks[2].scriptType, "character");
}

TEST(EditorForm, RefusesWhatTheReaderRefusesNamingTheCauseAlone) {
  const struct {
    const char* file;
    const char* cause;
  } cases[] = {
      {"truncated.json", "not valid JSON: "},
      {"unknown-node-type.json", "unknown node type \"image\" at root.children["},
      {"unknown-run-type.json", "unknown node type \"hashtag\" at root.children["},
      {"run-among-blocks.json", "a \"text\" node stands among the blocks at root.children["},
      {"wrong-attribute-type.json", "\"format\" is not an integer (or too large) at root.children["},
      {"no-root.json", "it has no \"root\" key"},
  };
  // Ties the folder to the table: adding a file to "invalid" without a row here fails the test.
  ASSERT_EQ(jsonFiles(fixtureFolder() / "invalid").size(), std::size(cases)) << "a refused fixture without its cause";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto form = editorForm(readFile(fixtureFolder() / "invalid" / c.file));
    // A misspelt file name is caught here as well: it reads as an empty string, which editorForm
    // accepts.
    ASSERT_FALSE(form.success());
    // Finding the cause at position 0 means the message begins with it. The rest, such as the
    // index of the child, is left open.
    EXPECT_EQ(form.error().rfind(c.cause, 0), 0u) << form.error();
    EXPECT_EQ(form.error().find("stored document"), std::string::npos) << "no sentence around the cause";
  }
}

}  // namespace
}  // namespace varlune::document
