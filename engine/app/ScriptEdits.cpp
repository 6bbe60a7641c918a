/*
 * Writes the caret and the title page of a script through two independent paths. The caret is
 * changed inside the existing script record, while the title page is rebuilt from the given fields
 * and replaces its own record. Both turn store errors into failed results and log those of the
 * write itself.
 */
#include "engine/app/ScriptEdits.hpp"

#include "engine/common/Log.hpp"

namespace varlune::app {

Result<Json> ScriptEdits::saveCursor(const std::string& scriptId, const std::string& cursorPosition) {
  auto updated = store_.records.updateInPlace(
      store::Collection::Scripts, scriptId,
      [&cursorPosition](Json& script, std::int64_t) { script["cursorPosition"] = cursorPosition; },
      // Only the caret goes up: a caret moved while another device rewrote the script is no edit of its words.
      [](const Json& script) { return Json{{"id", script["id"]}, {"cursorPosition", script["cursorPosition"]}}; });
  if (!updated) {
    log::error("[Script Integration]", "Error saving cursor position:", updated.error());
    return Result<Json>::failure(updated.error());
  }
  // The update has three outcomes: an error, handled above, an empty optional when there is no
  // such script, and the updated record.
  if (!updated.value()) return Result<Json>::failure("Script not found");
  return Json{{"scriptId", scriptId}, {"savedAt", (*updated.value())["localModifiedAt"]}};
}

Result<Json> ScriptEdits::saveTitlePage(const std::string& scriptId, const Json& titlePage) {
  // Looked up first so that no title page is stored for an unknown script.
  auto script = store_.database.get(store::Collection::Scripts, scriptId);
  if (!script) return Result<Json>::failure(script.error());
  if (!script.value()) return Result<Json>::failure("Script not found");
  Json record{{"id", "metadata-" + scriptId}, {"scriptId", scriptId}};
  for (const char* field : {"title", "author", "writtenBy", "basedOn", "draftDate", "copyright", "contactInfo"}) {
    const auto found = titlePage.find(field);
    // An explicit null counts as missing.
    if (found == titlePage.end() || found->is_null()) {
      record[field] = "";
    } else if (found->is_string()) {
      record[field] = *found;
    } else {
      // A number such as 2024 in draftDate ends the call here, before anything is written, so the
      // stored page stays as it was.
      return Result<Json>::failure(std::string("title page field '") + field + "' must be text");
    }
  }
  auto saved = store_.accessors.saveScriptMetadata(record);
  if (!saved) {
    log::error("[TitlePagePlugin]", "Failed to save metadata:", saved.error());
    return Result<Json>::failure(saved.error());
  }
  return std::move(saved).value();
}

}  // namespace varlune::app
