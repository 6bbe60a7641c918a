// Helpers shared by the interchange tests: files, the real scripts of other writers, running poppler's tools, and a
// compact form of a document that test tables can spell out.
#pragma once

#include "engine/document/Node.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varlune::interchange::testing {

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The folder of this subsystem's sources (tests run there).
std::filesystem::path sourceDir();
// The screenplays folder beside the repository, or nothing when it is not there.
std::optional<std::filesystem::path> screenplaysDir();

// Runs a command and returns its standard output; fails the test when it exits non-zero.
std::string run(const std::string& command);

// A document as [[scriptType, text], ...] where a paragraph with formatted runs is [scriptType, [[text, bits], ...]]
// and a block other than a script paragraph is ["#outline"], ["#page-break"], ["#paragraph"] with its text.
nlohmann::json compact(const document::Document& document);

// A document of the given blocks, with the root's attributes as the program writes them.
inline document::Document documentOf(std::vector<document::Block> blocks) {
  document::Document document;
  document.blocks = std::move(blocks);
  return document;
}

// The text runs of a paragraph joined, a line break as "\n".
std::string plainText(const document::Block& block);

// A fresh temporary folder, removed by the caller.
std::filesystem::path temporaryFolder(const std::string& name);

}  // namespace varlune::interchange::testing
