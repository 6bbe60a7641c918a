// Writes a script as Fountain text that the reader (FountainReader.hpp) reads back as it was written: the title
// block, then the elements separated by an empty line, a speech's parentheticals and dialogue on the lines right
// after its cue. Headings, cues and transitions are forced (".", "@", ">"); an action whose first line the reader
// would take for anything else is forced with "!"; characters the reader would take as syntax (emphasis marks,
// backslashes, a boneyard's or a note's marks, a trailing "^", "<" or "#") are escaped with a backslash. Line breaks
// inside a paragraph are line feeds, an empty line inside one is a line of two spaces. Outline paragraphs are
// sections ("#", "##", "###") or, without a marker, synopses ("="); page breaks are "==="; centred action is
// ">...<"; sung lines open with "~"; the second cue of a dual dialogue ends in "^"; a paragraph marked with a note
// carries it as "[[...]]" at its end when the note's text is given. Lines are separated by single line feeds, with
// no final line feed and no byte-order mark.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"
#include "engine/interchange/ExportedFile.hpp"
#include "engine/interchange/ScriptNote.hpp"
#include "engine/interchange/TitlePage.hpp"

#include <string>
#include <string_view>

namespace varlune::interchange::fountain {

inline constexpr std::string_view kConversionFailed = "Failed to convert script to Fountain format";

std::string writeFountain(const document::Document& document, const TitlePage& titlePage,
                          const NoteContents& notes = {});

// The export: reads the stored document and names the file after the script's title (".fountain" appended unless
// present). Fails with kConversionFailed when the stored document cannot be read.
Result<ExportedFile> exportFountain(std::string_view storedDocument, std::string_view scriptTitle,
                                    const TitlePage& titlePage, const NoteContents& notes = {});

}  // namespace varlune::interchange::fountain
