/*
 * Feeds the search from the local store by turning raw project, script and note records into the
 * search's own types. Trashed projects and scripts are returned with a flag, not left out, and
 * script text is passed on as stored until loadContent decodes it. A failed read ends the call
 * with its error, so no partial list is returned.
 */
#include "engine/app/StoreSearchSource.hpp"

#include "engine/store/KeyValueStore.hpp"

#include <algorithm>

namespace varlune::app {
namespace {

using analysis::SearchNote;
using analysis::SearchProject;
using analysis::SearchScript;

// A missing, null or non-text field reads as empty, so one odd record does not make the whole
// search throw.
std::string text(const store::Json& record, const char* key) {
  auto found = record.find(key);
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only a stored boolean true counts; a missing field or a number reads as false.
bool flag(const store::Json& record, const char* key) {
  auto found = record.find(key);
  return found != record.end() && found->is_boolean() && found->get<bool>();
}

// deletedAt marks a record in the trash when it is present and not zero.
bool inTrash(const store::Json& record) {
  // A null deletedAt is not a number, so such a record counts as out of the trash, as does one
  // with 0.
  auto found = record.find("deletedAt");
  return found != record.end() && found->is_number() && found->get<double>() != 0;
}

}  // namespace

StoreSearchSource::StoreSearchSource(store::Database& database, store::ContentManager& content)
    : database_(database), content_(content) {}

Result<std::vector<SearchProject>> StoreSearchSource::projectsOfUser(const std::string& userId) {
  // The anonymous writer's project list holds every local project (those of accounts too), as the sidebar shows.
  const bool everyProject = store::KeyValueStore(database_).isAnonymousUserId(userId);
  auto records = everyProject ? database_.find(store::Collection::Projects)
                              : database_.find(store::Collection::Projects, store::Filter{"userId", userId});
  if (!records) return Error{records.error()};
  std::vector<SearchProject> projects;
  for (const auto& record : *records) projects.push_back({text(record, "id"), text(record, "name"), inTrash(record)});
  return projects;
}

Result<std::vector<SearchScript>> StoreSearchSource::scriptsOfProjects(const std::vector<std::string>& projectIds) {
  std::vector<std::string> sortedIds = projectIds;
  std::sort(sortedIds.begin(), sortedIds.end());
  // Repeated ids are dropped so that no project's scripts are listed twice: b, a, b becomes a, b.
  // The scripts therefore come in order of project id, not in the caller's order.
  sortedIds.erase(std::unique(sortedIds.begin(), sortedIds.end()), sortedIds.end());
  std::vector<SearchScript> scripts;
  for (const auto& projectId : sortedIds) {
    auto records = database_.find(store::Collection::Scripts, store::Filter{"projectId", projectId});
    if (!records) return Error{records.error()};
    for (const auto& record : *records) {
      scripts.push_back({text(record, "id"), text(record, "title"), projectId, text(record, "content"),
                         flag(record, "isCompressed"), inTrash(record)});
    }
  }
  return scripts;
}

Result<std::vector<SearchNote>> StoreSearchSource::notesOfScripts(const std::vector<std::string>& scriptIds) {
  std::vector<SearchNote> notes;
  // Ids are taken as given, so notes come grouped in the caller's order of scripts.
  for (const auto& scriptId : scriptIds) {
    auto records = database_.find(store::Collection::Notes, store::Filter{"scriptId", scriptId});
    if (!records) return Error{records.error()};
    for (const auto& record : *records) {
      notes.push_back({text(record, "id"), scriptId, text(record, "content"), text(record, "inlineMarkId"),
                       flag(record, "isResolved")});
    }
  }
  return notes;
}

Result<std::string> StoreSearchSource::loadContent(const SearchScript& script) {
  // Needs the content and the compression flag from the same script record.
  return content_.loadContent(script.id, script.content, script.isCompressed);
}

}  // namespace varlune::app
