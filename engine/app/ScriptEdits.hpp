// The small writes of the open script besides its text: the caret (on the script record) and the title page (its
// own record, "metadata-" + script id, written whole).
#pragma once

#include "engine/store/StoreServices.hpp"

#include <string>

namespace varlune::app {

using Json = nlohmann::ordered_json;

class ScriptEdits {
 public:
  explicit ScriptEdits(store::StoreServices& store) : store_(store) {}

  // Answers {scriptId, savedAt}; "Script not found" for an unknown script.
  Result<Json> saveCursor(const std::string& scriptId, const std::string& cursorPosition);
  // The seven fields; a missing one is stored empty, one that is not text is refused. Answers the stored record.
  Result<Json> saveTitlePage(const std::string& scriptId, const Json& titlePage);

 private:
  store::StoreServices& store_;
};

}  // namespace varlune::app
