// Writes the page-start values onto a page of the interface before it is served: the language as the root
// element's `lang` and the appearance choice as its `data-theme-choice`, which the page's first inline script turns
// into the resolved appearance before anything is drawn.
#pragma once

#include <string>
#include <string_view>

namespace varlune::host {

// `theme` and `language` are trusted to be plain words (the engine checks them); an empty one leaves the page as
// it is. A page without an <html> tag is returned unchanged.
std::string withPageStart(std::string page, std::string_view theme, std::string_view language);

}  // namespace varlune::host
