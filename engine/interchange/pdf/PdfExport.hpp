// The PDF export: an optional title page and the script pages, on US Letter in 12-pt JetBrains Mono.
//
// The pages come from the print pagination (every line already has its baseline); this file only lays the texts
// out. The PDF is written directly (DirectPdf), which embeds a subset of each face that is used (its PostScript
// names, JetBrainsMono-Regular, -Bold, -Italic and -BoldItalic, name the family "JetBrainsMono" and the style),
// with a ToUnicode map so that the text can be searched and copied; a document that prints a fallback face it
// cannot embed is drawn again through cairo (CairoPdf). Every glyph advances 600/1000 em, 7.2 pt at 12 pt.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/document/Node.hpp"
#include "engine/interchange/ExportedFile.hpp"
#include "engine/interchange/TitlePage.hpp"
#include "engine/interchange/pagination/PdfPagination.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::pdf {

inline constexpr std::string_view kNoContent = "No content to export";

// Draws the title page (when given and its title is not empty) and the pages; the bytes of the PDF, or the error
// (font loading, writing).
Result<std::string> renderPdf(const std::vector<PrintPage>& pages, const std::optional<TitlePage>& titlePage,
                              std::string_view documentTitle, Paper paper = Paper::Letter);

// The PDF of a document: fails with kNoContent when it has no script paragraph.
Result<std::string> writePdf(const document::Document& document, const std::optional<TitlePage>& titlePage,
                             std::string_view documentTitle, const PrintOptions& options = {});

// The number of printed script pages of a document (the title page not counted); fails like writePdf.
Result<int> printedPageCount(const document::Document& document, const PrintOptions& options = {});

// The printed pages of a document under the options; fails like writePdf.
Result<std::vector<PrintPage>> printedPages(const document::Document& document, const PrintOptions& options = {});

// The export: reads the stored document, fails with kNoContent when it cannot be read or prints nothing, cuts the
// pages and draws them. The file is named after the script's title (".pdf" appended unless present).
Result<ExportedFile> exportPdf(std::string_view storedDocument, std::string_view scriptTitle,
                               const std::optional<TitlePage>& titlePage, const PrintOptions& options = {});

// The number of printed script pages of a stored document (the title page not counted); fails like exportPdf.
Result<int> printedPageCount(std::string_view storedDocument, const PrintOptions& options = {});

}  // namespace varlune::interchange::pdf
