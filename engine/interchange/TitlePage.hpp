// The seven title-page fields as the exporters read them. An empty string is a field that is not filled; the
// contact may hold several lines separated by line feeds. The record that stores them belongs to the script; the
// exporters take a copy.
#pragma once

#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace varlune::interchange {

struct TitlePage {
  std::string title;
  std::string author;
  std::string writtenBy;
  std::string basedOn;
  std::string draftDate;
  std::string copyright;
  std::string contactInfo;

  bool anyFilled() const {
    return !title.empty() || !author.empty() || !writtenBy.empty() || !basedOn.empty() || !draftDate.empty() ||
           !copyright.empty() || !contactInfo.empty();
  }
  bool operator==(const TitlePage&) const = default;
};

// Reads the fields from a JSON object (a title-page record or the file that `varlune-cli convert --title-page`
// takes). Missing fields and null are empty; other keys (id, scriptId, ...) are ignored. Fails when the value is not
// an object or a field is neither a string nor null.
Result<TitlePage> titlePageFromJson(const nlohmann::json& value);
nlohmann::ordered_json titlePageToJson(const TitlePage& titlePage);

}  // namespace varlune::interchange
