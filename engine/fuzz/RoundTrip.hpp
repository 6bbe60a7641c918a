// The checks every reader's harness makes once reading has succeeded: the document is written as a stored document
// and read back unchanged, and each writer's file is read again by its own reader without loss of its shape.
//
// A format cannot hold everything a document can (Fountain has no parenthetical outside a speech, for one), so a
// document that came from another source may change once on its first trip through a format; from then on, writing
// what was read must give the same file again. A document that the format's own reader produced must not change at
// all (`readByThisFormat`).
#pragma once

#include "engine/document/Node.hpp"
#include "engine/interchange/TitlePage.hpp"

namespace varlune::fuzz {

// The stored form reads back to a document that writes the same text (checked on the document's distinct blocks:
// the stored form holds each block on its own).
void checkStoredForm(const document::Document& document);

// Writing the Fountain file, reading it and writing again gives the same file.
void checkFountainRoundTrip(const document::Document& document, const interchange::TitlePage& titlePage,
                            bool readByThisFormat);

// The Final Draft file always parses; writing it, reading it and writing again gives the same file.
void checkFdxRoundTrip(const document::Document& document, const interchange::TitlePage& titlePage,
                       bool readByThisFormat);

}  // namespace varlune::fuzz
