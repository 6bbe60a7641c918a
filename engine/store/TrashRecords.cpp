/*
 * Builds the listing of trashed projects and scripts, and deletes trashed items for good. Loading
 * joins projects and scripts in memory from two field queries inside one snapshot, so both lists
 * describe the same moment. Emptying checks each given id again inside its write transaction,
 * removes dependent records before their script and scripts before their project, and writes a
 * delete entry beside each removal. In both, a failed query throws out of the database callback,
 * and a failed status is logged and returned as a failure.
 */
#include "engine/store/TrashRecords.hpp"

#include "engine/common/Log.hpp"
#include "engine/store/ScriptRecords.hpp"

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

namespace varlune::store {
namespace {

constexpr const char* kDeletedProjectName = "Deleted Project";

// The records a script leaves behind when it goes: removed with it, each with its own delete entry.
constexpr Collection kScriptDependents[] = {Collection::Scenes,    Collection::Outlines,       Collection::Characters,
                                            Collection::Locations, Collection::Props,          Collection::ScriptVersions,
                                            Collection::Notes,     Collection::ScriptMetadata};

// A missing, null or non-numeric time gives 0, so the entry still has a number.
std::int64_t deletedAtOf(const Json& record) {
  const auto found = record.find("deletedAt");
  return found != record.end() && found->is_number() ? found->get<std::int64_t>() : 0;
}

// Checks the type before reading, because get<std::string>() throws on a value of another type;
// such a field reads as empty text.
std::string textOf(const Json& record, const char* field) {
  const auto found = record.find(field);
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Json scriptEntry(const Json& script) {
  return Json{{"id", textOf(script, "id")},
              {"title", textOf(script, "title")},
              {"projectId", textOf(script, "projectId")},
              {"deletedAt", deletedAtOf(script)}};
}

// Lets the callbacks below leave at the first failed query, rather than go on with part of the
// data.
template <typename T>
T valueOrThrow(Result<T> result) {
  if (!result) throw std::runtime_error(result.error());
  return std::move(result).value();
}

}  // namespace

Result<Json> TrashRecords::loadTrash(const std::string& userId) {
  Database& database = records_.database();
  Json answer{{"trashedProjects", Json::array()}, {"trashedScripts", Json::array()}};
  const Status read = database.readSnapshot([&]() -> Status {
    const bool everyProject = values_.isAnonymousUserId(userId);
    const auto projects = valueOrThrow(
        everyProject ? database.findFields(Collection::Projects, {"id", "name", "isPrivate", "userId", "deletedAt"})
                     : database.findFields(Collection::Projects, {"id", "name", "isPrivate", "userId", "deletedAt"},
                                           Filter{"userId", userId}));
    // Scripts are read without a user filter; the passes below decide where each one belongs by
    // its projectId.
    const auto scripts =
        valueOrThrow(database.findFields(Collection::Scripts, {"id", "title", "projectId", "deletedAt"}));

    std::unordered_map<std::string, std::string> projectNames;
    // Holds positions in the trashedProjects array rather than pointers, since push_back may move
    // the elements.
    std::unordered_map<std::string, std::size_t> trashedIndex;
    for (const Json& project : projects) {
      const std::string id = textOf(project, "id");
      projectNames[id] = textOf(project, "name");
      if (!isTrashed(project)) continue;
      trashedIndex[id] = answer["trashedProjects"].size();
      answer["trashedProjects"].push_back(Json{{"id", id},
                                               {"name", textOf(project, "name")},
                                               {"isPrivate", project.value("isPrivate", false)},
                                               {"deletedAt", deletedAtOf(project)},
                                               {"scripts", Json::array()}});
    }
    // Projects of other accounts are not read above, but a trashed script names its project even then.
    std::unordered_set<std::string> unnamed;
    for (const Json& script : scripts) {
      const std::string projectId = textOf(script, "projectId");
      // A script of a listed project goes under it whether or not the script itself is in the
      // trash, because emptying that project removes it too.
      if (const auto owner = trashedIndex.find(projectId); owner != trashedIndex.end()) {
        answer["trashedProjects"][owner->second]["scripts"].push_back(scriptEntry(script));
      } else if (isTrashed(script) && !projectNames.contains(projectId)) {
        unnamed.insert(projectId);
      }
    }
    // The set makes this one lookup per project, however many of its scripts are in the trash. A
    // record that exists without a name gives an empty name, not the fallback.
    for (const std::string& projectId : unnamed) {
      const auto project = valueOrThrow(database.get(Collection::Projects, projectId));
      projectNames[projectId] = project ? textOf(*project, "name") : kDeletedProjectName;
    }
    // A second pass, because names are complete only now. With P1 trashed and P2 live, a trashed
    // script of P1 is skipped here as already nested, while one of P2 is added with P2's name.
    for (const Json& script : scripts) {
      const std::string projectId = textOf(script, "projectId");
      if (!isTrashed(script) || trashedIndex.contains(projectId)) continue;
      Json entry = scriptEntry(script);
      const auto name = projectNames.find(projectId);
      entry["projectName"] = name != projectNames.end() ? name->second : kDeletedProjectName;
      answer["trashedScripts"].push_back(std::move(entry));
    }
    return ok();
  });
  if (!read) {
    log::error("", "Error loading trash:", read.error());
    return Result<Json>::failure(read.error());
  }
  return answer;
}

Result<EmptiedTrash> TrashRecords::emptyTrash(const std::vector<std::string>& projectIds,
                                              const std::vector<std::string>& scriptIds) {
  Database& database = records_.database();
  EmptiedTrash emptied;
  // One time for the whole run, so all removals carry the same deletion time.
  const std::int64_t now = records_.nowMs();

  const auto removeScript = [&](Writer& writer, const std::string& scriptId) {
    for (const Collection collection : kScriptDependents) {
      for (const Json& record : valueOrThrow(database.findFields(collection, {"id"}, Filter{"scriptId", scriptId}))) {
        const std::string id = textOf(record, "id");
        // The delete entry depends on remove reporting a removal, so a record that was not removed
        // queues nothing.
        if (writer.remove(collection, id, now)) records_.record(writer, collection, id, ChangeOperation::Delete, {});
      }
    }
    if (writer.remove(Collection::Scripts, scriptId, now)) {
      records_.record(writer, Collection::Scripts, scriptId, ChangeOperation::Delete, {});
      // Counts scripts removed through their project as well as those given by id: a project with
      // two scripts plus one separate script gives 1 project and 3 scripts.
      ++emptied.scripts;
    }
  };

  const WriteOutcome outcome = database.write([&](Writer& writer) {
    for (const std::string& projectId : projectIds) {
      const auto project = writer.get(Collection::Projects, projectId);
      if (!project || !isTrashed(*project)) continue;
      // Takes all scripts of the project without checking their own trash state.
      for (const Json& script : valueOrThrow(database.findFields(Collection::Scripts, {"id"},
                                                                 Filter{"projectId", projectId}))) {
        removeScript(writer, textOf(script, "id"));
      }
      writer.remove(Collection::Projects, projectId, now);
      records_.record(writer, Collection::Projects, projectId, ChangeOperation::Delete, {});
      ++emptied.projects;
    }
    for (const std::string& scriptId : scriptIds) {
      // Read through the writer after the project loop, so the check sees what this transaction
      // has already removed.
      const auto script = writer.get(Collection::Scripts, scriptId);
      if (script && isTrashed(*script)) removeScript(writer, scriptId);
    }
  });
  if (!outcome.status) {
    log::error("", "Error emptying trash:", outcome.status.error());
    return Result<EmptiedTrash>::failure(outcome.status.error());
  }
  // Reached only after a successful write, as record() requires; the failure path returns before
  // it.
  records_.committed();
  log::info("", fmt::format("Emptied trash: {} projects and {} scripts deleted permanently", emptied.projects,
                            emptied.scripts));
  return emptied;
}

}  // namespace varlune::store
