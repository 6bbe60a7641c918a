/*
 * Stores scripts with their text encoded by the content store and decodes it again when a single
 * script is opened. Lists return the records as stored, so their content may still be compressed.
 * The trash is just a deletedAt time on the record, which soft deletion sets, the loads test and a
 * restore erases. Restoring and permanent deletion touch several records, each in its own
 * transaction, so their order decides what is left after a failure: the parent project is restored
 * before the script, and dependents are deleted before it.
 */
#include "engine/store/ScriptRecords.hpp"

#include "engine/common/Log.hpp"
#include "engine/store/RecordAccessors.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace varlune::store {
namespace {

// A project recreated for a restored script takes its name and owner from its id: "project-<name>-<owner...>-x".
Json recreatedProject(const std::string& id) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Splits at each hyphen, and the text after the last one becomes the final piece. An id without
  // a hyphen gives a single piece and keeps both default values below.
  while (true) {
    const std::size_t hyphen = id.find('-', start);
    pieces.push_back(id.substr(start, hyphen == std::string::npos ? std::string::npos : hyphen - start));
    if (hyphen == std::string::npos) break;
    start = hyphen + 1;
  }
  std::string name = pieces.size() > 1 ? pieces[1] : "Restored Project";
  std::string owner = "unknown";
  if (pieces.size() >= 3) {
    owner.clear();
    // Joins the pieces between the name and the last one, so an owner id that contains hyphens is
    // put together again. "project-Pilot-ab-cd-7" gives the name "Pilot" and the owner "ab-cd";
    // "project-Pilot" has too few pieces and keeps "unknown".
    for (std::size_t i = 2; i + 1 < pieces.size(); ++i) {
      if (i > 2) owner += '-';
      owner += pieces[i];
    }
  }
  return Json{{"id", id}, {"name", name}, {"isPrivate", true}, {"userId", owner}};
}

}  // namespace

bool isTrashed(const Json& record) {
  const auto deletedAt = record.find("deletedAt");
  // A null, zero or missing deletedAt means the record is not in the trash, so a field cleared
  // with null counts as restored.
  return deletedAt != record.end() && deletedAt->is_number() && deletedAt->get<double>() > 0;
}

Result<Json> ScriptRecords::saveScript(const Json& fields) {
  requireId(fields, "Script ID is required");
  const auto content = fields.find("content");
  // Without text to encode, the fields are merged as they are, and a save that leaves content out
  // keeps the stored text with its compression fields. An id that is not a string also goes this
  // way, so saveRecord reports it as a failure before the conversion below could throw.
  if (content == fields.end() || !content->is_string() || content->get_ref<const std::string&>().empty() ||
      !fields["id"].is_string()) {
    return records_.saveRecord(Collection::Scripts, fields);
  }
  const StoredContent stored =
      contents_.storeContent(fields["id"].get<std::string>(), content->get_ref<const std::string&>());
  Json record = fields;
  // The encoded text and the fields describing it must be saved together, because decoded relies
  // on isCompressed to tell how to read content.
  record["content"] = stored.stored;
  record["isCompressed"] = stored.strategy.isCompressed;
  record["originalSize"] = stored.strategy.originalSize;
  record["compressedSize"] = stored.strategy.storedSize;
  return records_.saveRecord(Collection::Scripts, record);
}

bool ScriptRecords::updateScriptFavorite(const std::string& id, bool isFavorite) {
  auto updated = records_.updateInPlace(Collection::Scripts, id,
                                        [isFavorite](Json& script, std::int64_t) { script["isFavorite"] = isFavorite; });
  if (!updated) {
    log::error("", "Error toggling script favorite:", updated.error());
    return false;
  }
  return updated->has_value();
}

// Uncompressed or empty content is returned untouched. When decoding fails the whole script is
// withheld, so compressed data is not mistaken for its text.
std::optional<Json> ScriptRecords::decoded(Json script, const char* failureMessage) {
  const std::string stored = script.value("content", std::string());
  if (!script.value("isCompressed", false) || stored.empty()) return script;
  auto text = contents_.loadContent(script["id"].get<std::string>(), stored, true);
  if (!text) {
    log::error("", failureMessage, text.error());
    return std::nullopt;
  }
  script["content"] = std::move(text).value();
  return script;
}

std::optional<Json> ScriptRecords::loadScriptRecord(const std::string& id) {
  auto found = records_.database().get(Collection::Scripts, id);
  if (!found) {
    log::error("", "Error loading script:", found.error());
    return std::nullopt;
  }
  if (!found.value()) return std::nullopt;
  return decoded(std::move(*found.value()), "Error loading script:");
}

std::vector<Json> ScriptRecords::loadAllScripts(const std::string& projectId) {
  auto found = records_.database().find(Collection::Scripts, Filter{"projectId", projectId});
  if (!found) {
    log::error("", "Error loading all scripts:", found.error());
    return {};
  }
  // Trashed scripts are included, unlike in loadScripts, and content is left as stored.
  return std::move(found).value();
}

std::vector<Json> ScriptRecords::loadScripts(const std::string& projectId) {
  auto found = records_.database().find(Collection::Scripts, Filter{"projectId", projectId});
  if (!found) {
    log::error("", "Error loading scripts:", found.error());
    return {};
  }
  std::vector<Json> scripts = std::move(found).value();
  std::erase_if(scripts, isTrashed);
  return scripts;
}

bool ScriptRecords::softDeleteScript(const std::string& id) {
  // Uses the time handed in by updateInPlace, so deletedAt equals localModifiedAt. A script
  // already in the trash gets a new, later deletedAt.
  auto updated = records_.updateInPlace(Collection::Scripts, id,
                                        [](Json& script, std::int64_t now) { script["deletedAt"] = now; });
  if (!updated) {
    log::error("", "Error soft deleting script:", updated.error());
    return false;
  }
  if (!updated->has_value()) {
    log::warn("", fmt::format("Script {} not found for soft delete", id));
    return false;
  }
  log::info("", fmt::format("Soft deleted script {}", id));
  return true;
}

std::vector<Json> ScriptRecords::loadTrashedScripts() {
  auto found = records_.database().find(Collection::Scripts);
  if (!found) {
    log::error("", "Error loading trashed scripts:", found.error());
    return {};
  }
  std::vector<Json> scripts = std::move(found).value();
  // The trash list spans all projects, so the whole collection is read and filtered here.
  std::erase_if(scripts, [](const Json& script) { return !isTrashed(script); });
  return scripts;
}

std::optional<Json> ScriptRecords::loadTrashedScript(const std::string& id) {
  auto found = records_.database().get(Collection::Scripts, id);
  if (!found) {
    log::error("", "Error loading trashed script:", found.error());
    return std::nullopt;
  }
  // A missing script and one that is not trashed are treated alike: a warning and no result.
  if (!found.value() || !isTrashed(*found.value())) {
    log::warn("", fmt::format("Script {} is not in trash", id));
    return std::nullopt;
  }
  return decoded(std::move(*found.value()), "Error loading trashed script:");
}

RestoreOutcome ScriptRecords::restoreScriptRecord(const std::string& id) {
  RestoreOutcome outcome;
  // Returns a fresh outcome, so success stays at its default and a project id noted before the
  // failure is not reported.
  const auto fail = [&](const std::string& cause) {
    log::error("", "Error restoring script:", cause);
    return RestoreOutcome{};
  };
  auto script = records_.database().get(Collection::Scripts, id);
  if (!script) return fail(script.error());
  if (!script.value()) {
    log::warn("", fmt::format("Script {} not found for restore", id));
    return outcome;
  }
  const std::string projectId = script.value()->value("projectId", std::string());
  auto project = records_.database().get(Collection::Projects, projectId);
  if (!project) return fail(project.error());
  // The local record loses the field entirely, while the queued copy carries it as null, since an
  // absent field would not show that it was cleared.
  const auto withoutTrash = [](Json& record, std::int64_t) { record.erase("deletedAt"); };
  const auto queuedWithNullDeletedAt = [](const Json& record) {
    Json data = record;
    data["deletedAt"] = nullptr;  // tells the cloud to clear the field
    return data;
  };
  // The parent is dealt with before the script, so the script does not come back under a trashed
  // or absent project. A project that exists and is not trashed needs no write and leaves both
  // project ids unset.
  if (project.value() && isTrashed(*project.value())) {
    auto restored = records_.updateInPlace(Collection::Projects, projectId, withoutTrash, queuedWithNullDeletedAt);
    if (!restored) return fail(restored.error());
    log::info("", fmt::format("Also restored parent project {}", projectId));
    outcome.restoredProjectId = projectId;
  } else if (!project.value()) {
    auto created = records_.insertRecord(Collection::Projects, recreatedProject(projectId));
    if (!created) return fail(created.error());
    log::info("", fmt::format("Recreated parent project {} for script restoration", projectId));
    outcome.recreatedProjectId = projectId;
  }
  auto restored = records_.updateInPlace(Collection::Scripts, id, withoutTrash, queuedWithNullDeletedAt);
  if (!restored) return fail(restored.error());
  // The script was read outside this write, so it may have been removed in between.
  if (!restored->has_value()) return fail("the script disappeared while it was restored");
  log::info("", fmt::format("Restored script {}", id));
  outcome.success = true;
  return outcome;
}

Result<bool> ScriptRecords::removeDependents(const std::string& scriptId) {
  // Outline entries are removed as well: left behind they would belong to no script.
  static constexpr Collection kDependents[] = {Collection::Scenes,    Collection::Outlines,       Collection::Characters,
                                               Collection::Locations, Collection::Props,          Collection::ScriptVersions,
                                               Collection::Notes,     Collection::ScriptMetadata};
  // Ids are gathered from all collections before the first removal, so a failed query leaves
  // everything in place. A failure during the removals keeps those already done, and a repeated
  // call finds only the rest.
  std::vector<std::pair<Collection, std::string>> ids;
  for (const Collection collection : kDependents) {
    auto found = records_.database().find(collection, Filter{"scriptId", scriptId});
    if (!found) return Result<bool>::failure(found.error());
    for (const auto& record : found.value()) ids.emplace_back(collection, record["id"].get<std::string>());
  }
  for (const auto& [collection, id] : ids) {
    auto removed = records_.removeRecord(collection, id);
    if (!removed) return removed;
  }
  return true;
}

bool ScriptRecords::removeScriptPermanently(const std::string& id) {
  auto dependents = removeDependents(id);
  // The script goes last and only after its dependents are gone, so a failure leaves it in place
  // for another attempt. An unknown id is no error, and the method then returns true.
  if (dependents) dependents = records_.removeRecord(Collection::Scripts, id);
  if (!dependents) {
    log::error("", "Error permanently deleting script:", dependents.error());
    return false;
  }
  log::info("", fmt::format("Permanently deleted script {}", id));
  return true;
}

}  // namespace varlune::store
