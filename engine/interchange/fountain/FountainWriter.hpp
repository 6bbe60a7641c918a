// Writes a script as Fountain text: the title block, then one element per non-empty block. Headings, cues and
// transitions are forced (".", "@", ">") so that the reader types them back without guessing; emphasis is written
// with asterisks and underscores. Lines are separated by single line feeds, with no final line feed and no
// byte-order mark. A line break inside a paragraph is written as a line feed, Fountain's own form of it. Where an
// action line in capitals would be followed directly by the next element, an empty line is put between them, so
// that the reader does not take it for a character cue.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"
#include "engine/interchange/ExportedFile.hpp"
#include "engine/interchange/TitlePage.hpp"

#include <string>
#include <string_view>

namespace varlune::interchange::fountain {

inline constexpr std::string_view kConversionFailed = "Failed to convert script to Fountain format";

std::string writeFountain(const document::Document& document, const TitlePage& titlePage);

// The export: reads the stored document and names the file after the script's title (".fountain" appended unless
// present). Fails with kConversionFailed when the stored document cannot be read.
Result<ExportedFile> exportFountain(std::string_view storedDocument, std::string_view scriptTitle,
                                    const TitlePage& titlePage);

}  // namespace varlune::interchange::fountain
