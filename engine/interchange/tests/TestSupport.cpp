/*
 * These helpers carry the tests' contact with the outside: reading and writing files, finding
 * source and fixture folders, running shell commands, and turning a document into JSON that a
 * table can match. Failures in readFile and run are reported through EXPECT, which lets a function
 * returning a value go on and hand back what it has. No state is shared between calls except the
 * environment variable that both folder lookups read.
 */
#include "engine/interchange/tests/TestSupport.hpp"

#include "engine/document/TextContent.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace varlune::interchange::testing {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::filesystem::path sourceDir() {
  // The fallback "../.." leads from engine/interchange, where the tests run, up to the root that
  // the rest of the path starts from.
  const char* source = std::getenv("VARLUNE_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : "../..") / "engine" / "interchange";
}

std::optional<std::filesystem::path> screenplaysDir() {
  const char* source = std::getenv("VARLUNE_SOURCE_DIR");
  const std::filesystem::path folder =
      std::filesystem::path(source != nullptr ? source : "../..") / ".." / "shared" / "fixtures" / "screenplays";
  if (!std::filesystem::is_directory(folder)) return std::nullopt;
  return folder;
}

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer{};
  // Appending by count rather than as a C string keeps zero bytes in the output.
  std::size_t count = 0;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), count);
  // pclose gives a wait status, which is 0 only for a normal exit with code 0, so a command
  // allowed to fail has to end in "|| true".
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return output;
}

std::string plainText(const document::Block& block) { return document::blockText(block); }

nlohmann::json compact(const document::Document& document) {
  nlohmann::json out = nlohmann::json::array();
  for (const document::Block& block : document.blocks) {
    if (!document::isScriptParagraph(block)) {
      out.push_back({"#" + std::string(document::typeName(block.type)), plainText(block)});
      continue;
    }
    // One formatted run switches the whole paragraph to the run form: "Loud" with bits 1 before a
    // plain " text" gives [["Loud", 1], [" text", 0]].
    bool formatted = false;
    for (const document::Run& run : block.runs) formatted = formatted || run.format != 0;
    if (!formatted) {
      out.push_back({block.scriptType, plainText(block)});
      continue;
    }
    nlohmann::json runs = nlohmann::json::array();
    for (const document::Run& run : block.runs) runs.push_back({std::string(document::runText(run)), run.format});
    out.push_back({block.scriptType, runs});
  }
  return out;
}

std::filesystem::path temporaryFolder(const std::string& name) {
  std::random_device random;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varlune-" + name + "-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace varlune::interchange::testing
