// What opening a script needs, read in one pass: the decoded document, the caret, the title page and the derived
// records. A stored document that cannot be decoded or read is reported as such ("documentStatus": "unreadable"),
// never handed out as an empty document that the next save would write over the stored one.
#pragma once

#include "engine/store/StoreServices.hpp"

#include <optional>
#include <string>

namespace varlune::app {

using Json = nlohmann::ordered_json;

// The title page of a script without a title page record: the script's own title, every other field empty.
Json defaultTitlePage(const std::string& scriptTitle);

class ScriptActivation {
 public:
  explicit ScriptActivation(store::StoreServices& store) : store_(store) {}

  // Nothing for a script that is missing or in the trash.
  Result<std::optional<Json>> load(const std::string& scriptId);

 private:
  store::StoreServices& store_;
};

}  // namespace varlune::app
