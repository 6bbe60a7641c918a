// Text typed into a script that another device deleted meanwhile is never dropped. A save that finds its script in
// the trash brings the script back out with the text (the text it replaces, when a pull had changed it, is kept as a
// version). A save that finds its script gone for good stores the text as a recovered copy beside it, in the same
// project (brought back out of the trash, or made again when it is gone too); later saves of the deleted script go
// into that copy. The answer says so, and the editor tells the writer and opens the script that holds the text.
#pragma once

#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace varlune::app {

struct DataServices;
using Json = nlohmann::ordered_json;

// What the editor last read of each script this run: enough to rebuild a place for its text if it disappears.
class OpenedScripts {
 public:
  struct Origin {
    std::string title;
    std::string projectId;
    std::string projectName;
    std::string ownerId;
    bool isPrivate = true;
  };

  void noteOpened(const std::string& scriptId, Origin origin) { origins_[scriptId] = std::move(origin); }
  const Origin* origin(const std::string& scriptId) const;
  // The copy made for a deleted script's text, which its later saves go to.
  void noteCopy(const std::string& scriptId, const std::string& copyId) { copies_[scriptId] = copyId; }
  std::optional<std::string> copyOf(const std::string& scriptId) const;

 private:
  std::map<std::string, Origin> origins_;
  std::map<std::string, std::string> copies_;
};

// Notes where a script the editor reads lives (its title and project).
void noteOpenedScript(DataServices& data, const Json& script);

// Nothing when the script is there and out of the trash (the ordinary save applies); otherwise stores the text as
// described above and answers the save's answer with "recovered": {scriptId, fromScriptId, title, projectId,
// restoredFromTrash}.
Result<std::optional<Json>> saveIntoDeletedScript(DataServices& data, const std::string& scriptId,
                                                  const std::string& content);

}  // namespace varlune::app
