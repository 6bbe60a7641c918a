/*
 * Converts title pages to and from JSON through one table of key names and member pointers, so
 * both directions agree on the keys and a new entry there extends both.
 */
#include "engine/interchange/TitlePage.hpp"

#include <array>
#include <utility>

namespace varlune::interchange {
namespace {

using Field = std::string TitlePage::*;

// The order here is the key order of the written JSON, which the ordered type preserves.
constexpr std::array<std::pair<const char*, Field>, 7> kFields{{
    {"title", &TitlePage::title},
    {"author", &TitlePage::author},
    {"writtenBy", &TitlePage::writtenBy},
    {"basedOn", &TitlePage::basedOn},
    {"draftDate", &TitlePage::draftDate},
    {"copyright", &TitlePage::copyright},
    {"contactInfo", &TitlePage::contactInfo},
}};

}  // namespace

Result<TitlePage> titlePageFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return Result<TitlePage>::failure("A title page must be a JSON object");
  TitlePage titlePage;
  for (const auto& [name, field] : kFields) {
    const auto found = value.find(name);
    // Skipping leaves the member's default empty string.
    if (found == value.end() || found->is_null()) continue;
    if (!found->is_string()) {
      return Result<TitlePage>::failure(std::string("Title page field '") + name + "' must be a string");
    }
    titlePage.*field = found->get<std::string>();
  }
  return titlePage;
}

nlohmann::ordered_json titlePageToJson(const TitlePage& titlePage) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // Empty fields are written too, as "", so reading the result back gives an equal title page.
  for (const auto& [name, field] : kFields) out[name] = titlePage.*field;
  return out;
}

}  // namespace varlune::interchange
