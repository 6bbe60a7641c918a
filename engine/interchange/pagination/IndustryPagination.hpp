// The pages as the screenplay trade sets them (a choice beside the standard rule of PdfPagination.cpp):
//   - a body of whole lines between 1-inch margins: 54 lines on US Letter, 58 on A4;
//   - one empty line before action, cues and transitions, two before scene headings, none inside a speech; the
//     empty lines before the first paragraph on a page are not printed;
//   - a scene heading is never the last thing on a page: it moves on unless the start of what follows it (two
//     lines, or a cue with the first lines of its speech) fits below it;
//   - a speech that does not fit is split after a sentence of its dialogue (or after a dialogue paragraph), with at
//     least two lines on each side: "(MORE)" under the first part, the cue again with " (CONT'D)" above the rest; a cue and
//     parenthetical never end a page; a speech that cannot be split so moves on whole;
//   - an action that does not fit is split at the end of a sentence with at least two lines on each side, or moves
//     on whole; a split falls after the last sentence that fits, inside a line if need be (each part is wrapped on
//     its own), for a speech as for action;
//   - a scene heading keeps below it the whole of what follows when that is too short to be split (under twice the
//     lines a split leaves on each side), else the lines a split leaves;
//   - two speeches side by side (dual dialogue) are printed in two columns, as tall as the taller, and move on whole;
//   - a transition never opens a page: an action or a speech that fits but whose transition would not moves on with
//     it;
//   - a manual page break starts a new page;
//   - with continuedAfterAction, the cue of a speaker who spoke last in the scene, with only action between, gets
//     " (CONT'D)".
// Anything taller than the body is cut where the page ends, so that every printed line lies on the page.
#pragma once

#include "engine/interchange/pagination/PdfPagination.hpp"

#include <vector>

namespace varlune::interchange {

std::vector<PrintPage> paginateIndustry(const std::vector<PrintParagraph>& paragraphs, const PrintOptions& options);

// The lines of the body on the given sheet.
int industryBodyLines(Paper paper);

}  // namespace varlune::interchange
