#include "engine/bridge/areas/StoreMethods.hpp"

#include <functional>
#include <string>
#include <vector>

namespace varlune::bridge {
namespace {

using store::Collection;
using store::StoreServices;

using Body = std::function<Result<Json>(StoreServices& services, const Json& params)>;

// Every method first makes sure the database is open: a failed opening is the answer, and the next call retries.
MethodTable::SyncHandler withServices(app::AppServices& runtime, Body body) {
  return [&runtime, body = std::move(body)](const Json& params) -> Result<Json> {
    auto services = runtime.data();
    if (!services) return Result<Json>::failure(services.error());
    return body(services.value()->store, params);
  };
}

Result<Json> saved(Result<store::Json> result) {
  if (!result) return Result<Json>::failure(result.error());
  return std::move(result).value();
}

Json optional(std::optional<store::Json> record) { return record ? std::move(*record) : Json(nullptr); }

Json list(std::vector<store::Json> records) {
  Json out = Json::array();
  for (auto& record : records) out.push_back(std::move(record));
  return out;
}

Json withoutContent(std::vector<store::Json> records) {
  for (auto& record : records) record.erase("content");
  return list(std::move(records));
}

// The collections the interface may address by name: the replicated ones, not the replication engine's own.
Result<Collection> replicatedCollection(const Json& params) {
  const auto& name = params["collection"].get_ref<const std::string&>();
  auto collection = store::collectionNamed(name);
  if (!collection || *collection == Collection::SyncQueue || *collection == Collection::SyncState) {
    return Result<Collection>::failure("unknown collection '" + name + "'");
  }
  return *collection;
}

std::string text(const Json& params, const char* name) { return params[name].get<std::string>(); }

void registerRecords(MethodTable& table, app::AppServices& runtime) {
  table.addSync("store.open", {}, withServices(runtime, [&runtime](StoreServices&, const Json&) -> Result<Json> {
                  return Json{{"file", runtime.databaseFile().string()}};
                }));
  table.addSync("records.save", {{"collection", ParamType::String}, {"fields", ParamType::Object}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  auto collection = replicatedCollection(p);
                  if (!collection) return Result<Json>::failure(collection.error());
                  return saved(s.records.saveRecord(collection.value(), p["fields"]));
                }));
  table.addSync("records.remove", {{"collection", ParamType::String}, {"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  auto collection = replicatedCollection(p);
                  if (!collection) return Result<Json>::failure(collection.error());
                  auto removed = s.records.removeRecord(collection.value(), text(p, "id"));
                  if (!removed) return Result<Json>::failure(removed.error());
                  return Json(removed.value());
                }));
  table.addSync("records.get", {{"collection", ParamType::String}, {"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  auto collection = replicatedCollection(p);
                  if (!collection) return Result<Json>::failure(collection.error());
                  auto found = s.database.get(collection.value(), text(p, "id"));
                  if (!found) return Result<Json>::failure(found.error());
                  return optional(std::move(found).value());
                }));
}

// `<area>.load` {scriptId}: the derived records and notes. The derived records are written by the save road only
// (scripts.saveContent, scenes.saveReordered), so only notes have a `.save` of their own.
void registerAccessors(MethodTable& table, app::AppServices& runtime) {
  using Load = std::vector<store::Json> (store::RecordAccessors::*)(const std::string&);
  struct Area {
    const char* name;
    Load load;
  };
  const Area areas[] = {
      {"scenes", &store::RecordAccessors::loadScenes},
      {"outlines", &store::RecordAccessors::loadOutlines},
      {"characters", &store::RecordAccessors::loadCharacters},
      {"locations", &store::RecordAccessors::loadLocations},
      {"props", &store::RecordAccessors::loadProps},
      {"notes", &store::RecordAccessors::loadNotes},
  };
  table.addSync("notes.save", {{"fields", ParamType::Object}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.accessors.saveNote(p["fields"]));
                }));
  for (const auto& area : areas) {
    table.addSync(std::string(area.name) + ".load", {{"scriptId", ParamType::String}},
                  withServices(runtime, [load = area.load](StoreServices& s, const Json& p) -> Result<Json> {
                    return list((s.accessors.*load)(text(p, "scriptId")));
                  }));
  }
  const auto color = [&](const char* method, bool (store::RecordAccessors::*update)(const std::string&,
                                                                                     const std::string&),
                         const char* field) {
    table.addSync(method, {{"id", ParamType::String}, {field, ParamType::String}},
                  withServices(runtime, [update, field](StoreServices& s, const Json& p) -> Result<Json> {
                    return Json((s.accessors.*update)(text(p, "id"), text(p, field)));
                  }));
  };
  color("scenes.updateColor", &store::RecordAccessors::updateSceneColor, "color");
  color("outlines.updateColor", &store::RecordAccessors::updateOutlineColor, "color");
  color("notes.updateContent", &store::RecordAccessors::updateNoteContent, "content");
  color("notes.updateColor", &store::RecordAccessors::updateNoteColor, "color");
  table.addSync("notes.delete", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.accessors.deleteNote(text(p, "id")));
                }));
  table.addSync("scriptMetadata.save", {{"fields", ParamType::Object}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.accessors.saveScriptMetadata(p["fields"]));
                }));
  table.addSync("scriptMetadata.load", {{"scriptId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return optional(s.accessors.loadScriptMetadata(text(p, "scriptId")));
                }));
  table.addSync("userPreferences.save", {{"fields", ParamType::Object}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.accessors.saveUserPreferences(p["fields"]));
                }));
  table.addSync("userPreferences.load", {{"userId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return optional(s.accessors.loadUserPreferences(text(p, "userId")));
                }));
}

void registerProjects(MethodTable& table, app::AppServices& runtime) {
  table.addSync("projects.save", {{"fields", ParamType::Object}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.projects.saveProject(p["fields"]));
                }));
  table.addSync("projects.load", {{"userId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return list(s.projects.loadProjects(text(p, "userId")));
                }));
  table.addSync("projects.get", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return optional(s.projects.getProject(text(p, "id")));
                }));
  table.addSync("projects.softDelete", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.projects.softDeleteProject(text(p, "id")));
                }));
  table.addSync("projects.loadTrashed", {{"userId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return list(s.projects.loadTrashedProjects(text(p, "userId")));
                }));
  table.addSync("projects.deleteForever", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.projects.removeProjectPermanently(text(p, "id")));
                }));
  // The whole trash view in one read, and emptying it in one transaction (all of it or nothing).
  table.addSync("projects.loadTrash", {{"userId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  auto trash = s.trash.loadTrash(text(p, "userId"));
                  if (!trash) return Result<Json>::failure(trash.error());
                  return std::move(trash).value();
                }));
  table.addSync("projects.emptyTrash", {{"projectIds", ParamType::Array}, {"scriptIds", ParamType::Array}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  auto ids = [&p](const char* name) -> Result<std::vector<std::string>> {
                    std::vector<std::string> out;
                    for (const auto& id : p[name]) {
                      if (!id.is_string()) return Result<std::vector<std::string>>::failure(std::string(name) + " must hold ids");
                      out.push_back(id.get<std::string>());
                    }
                    return out;
                  };
                  auto projectIds = ids("projectIds");
                  if (!projectIds) return Result<Json>::failure(projectIds.error());
                  auto scriptIds = ids("scriptIds");
                  if (!scriptIds) return Result<Json>::failure(scriptIds.error());
                  auto emptied = s.trash.emptyTrash(projectIds.value(), scriptIds.value());
                  if (!emptied) return Result<Json>::failure(emptied.error());
                  return Json{{"projects", emptied->projects}, {"scripts", emptied->scripts}};
                }));
}

void registerScripts(MethodTable& table, app::AppServices& runtime) {
  table.addSync("scripts.save", {{"fields", ParamType::Object}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  // A text stored here would lack its derived records: text goes through scripts.saveContent.
                  if (p["fields"].contains("content")) {
                    return Result<Json>::failure("scripts.save does not store a script's text; use scripts.saveContent");
                  }
                  auto result = s.scripts.saveScript(p["fields"]);
                  if (!result) return Result<Json>::failure(result.error());
                  Json record = std::move(result).value();
                  record.erase("content");  // the caller has it; sending it back would only cost
                  return record;
                }));
  table.addSync("scripts.list", {{"projectId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return withoutContent(s.scripts.loadScripts(text(p, "projectId")));
                }));
  table.addSync("scripts.listAll", {{"projectId", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return withoutContent(s.scripts.loadAllScripts(text(p, "projectId")));
                }));
  table.addSync("scripts.toggleFavorite", {{"id", ParamType::String}, {"isFavorite", ParamType::Boolean}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.scripts.updateScriptFavorite(text(p, "id"), p["isFavorite"].get<bool>()));
                }));
  table.addSync("scripts.trash", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.scripts.softDeleteScript(text(p, "id")));
                }));
  table.addSync("scripts.loadTrashed", {},
                withServices(runtime, [](StoreServices& s, const Json&) -> Result<Json> {
                  return withoutContent(s.scripts.loadTrashedScripts());
                }));
  table.addSync("scripts.loadTrashedScript", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return optional(s.scripts.loadTrashedScript(text(p, "id")));
                }));
  table.addSync("scripts.restore", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  const store::RestoreOutcome outcome = s.scripts.restoreScriptRecord(text(p, "id"));
                  Json answer{{"success", outcome.success}};
                  if (outcome.restoredProjectId) answer["restoredProjectId"] = *outcome.restoredProjectId;
                  if (outcome.recreatedProjectId) answer["recreatedProjectId"] = *outcome.recreatedProjectId;
                  return answer;
                }));
  table.addSync("scripts.deleteForever", {{"id", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.scripts.removeScriptPermanently(text(p, "id")));
                }));
}

// The engine's own keys (the anonymous id, the signed-in user, the session's name) are not the interface's to touch.
Status unreserved(const Json& params) {
  const auto& key = params["key"].get_ref<const std::string&>();
  if (store::KeyValueStore::isReserved(key)) return Status::failure("The key '" + key + "' is reserved");
  return ok();
}

void registerKeyValues(MethodTable& table, app::AppServices& runtime) {
  table.addSync("kv.get", {{"key", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  if (Status allowed = unreserved(p); !allowed) return Result<Json>::failure(allowed.error());
                  auto value = s.values.get(text(p, "key"));
                  if (!value) return Result<Json>::failure(value.error());
                  return value.value() ? Json(*value.value()) : Json(nullptr);
                }));
  table.addSync("kv.set", {{"key", ParamType::String}, {"value", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  if (Status allowed = unreserved(p); !allowed) return Result<Json>::failure(allowed.error());
                  Status set = s.values.set(text(p, "key"), text(p, "value"));
                  if (!set) return Result<Json>::failure(set.error());
                  return Json(true);
                }));
  table.addSync("kv.remove", {{"key", ParamType::String}},
                withServices(runtime, [](StoreServices& s, const Json& p) -> Result<Json> {
                  if (Status allowed = unreserved(p); !allowed) return Result<Json>::failure(allowed.error());
                  Status removed = s.values.remove(text(p, "key"));
                  if (!removed) return Result<Json>::failure(removed.error());
                  return Json(true);
                }));
}

}  // namespace

void registerStoreMethods(MethodTable& table, app::AppServices& store) {
  registerRecords(table, store);
  registerAccessors(table, store);
  registerProjects(table, store);
  registerScripts(table, store);
  registerKeyValues(table, store);
}

}  // namespace varlune::bridge
