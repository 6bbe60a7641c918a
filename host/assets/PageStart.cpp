#include "host/assets/PageStart.hpp"

namespace varlune::host {
namespace {

// Sets attribute `name` inside the tag spanning [tagStart, tagEnd): the quoted value is replaced when the attribute
// is there, otherwise the attribute is added before the tag's end. Returns the new end of the tag.
std::size_t setAttribute(std::string& page, std::size_t tagStart, std::size_t tagEnd, std::string_view name,
                         std::string_view value) {
  const std::string prefix = " " + std::string(name) + "=\"";
  const std::size_t found = page.find(prefix, tagStart);
  if (found != std::string::npos && found < tagEnd) {
    const std::size_t valueStart = found + prefix.size();
    const std::size_t valueEnd = page.find('"', valueStart);
    if (valueEnd != std::string::npos && valueEnd < tagEnd) {
      page.replace(valueStart, valueEnd - valueStart, value);
      return tagEnd - (valueEnd - valueStart) + value.size();
    }
  }
  const std::string added = prefix + std::string(value) + "\"";
  page.insert(tagEnd, added);
  return tagEnd + added.size();
}

}  // namespace

std::string withPageStart(std::string page, std::string_view theme, std::string_view language) {
  const std::size_t tagStart = page.find("<html");
  if (tagStart == std::string::npos) return page;
  std::size_t tagEnd = page.find('>', tagStart);
  if (tagEnd == std::string::npos) return page;
  if (!language.empty()) tagEnd = setAttribute(page, tagStart, tagEnd, "lang", language);
  if (!theme.empty()) setAttribute(page, tagStart, tagEnd, "data-theme-choice", theme);
  return page;
}

}  // namespace varlune::host
