// Writes a script as a Final Draft (.fdx) file: plain text without styles, one <Paragraph Type="..."> per
// non-empty block (two speeches side by side inside one <DualDialogue> block, as Final Draft writes them), and a
// title page of its own simple shape (a <Type> and a <Text> per filled field). A line break
// inside a paragraph is written as a line feed inside its <Text>, as Final Draft writes it; characters that XML 1.0
// does not allow (control characters other than tab and line feed) are left out so that the file always parses.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"
#include "engine/interchange/ExportedFile.hpp"
#include "engine/interchange/TitlePage.hpp"

#include <string>
#include <string_view>

namespace varlune::interchange::fdx {

inline constexpr std::string_view kConversionFailed = "Failed to convert script to FDX format";

// "&" (first), "<", ">", the double quote and the apostrophe as entities.
std::string escapeXml(std::string_view text);

// The paragraph Type a block is written with.
std::string_view fdxTypeFor(const document::Block& block);

std::string writeFdx(const document::Document& document, const TitlePage& titlePage);

// The export: reads the stored document and names the file after the script's title (".fdx" appended unless
// present). Fails with kConversionFailed when the stored document cannot be read.
Result<ExportedFile> exportFdx(std::string_view storedDocument, std::string_view scriptTitle,
                               const TitlePage& titlePage);

}  // namespace varlune::interchange::fdx
