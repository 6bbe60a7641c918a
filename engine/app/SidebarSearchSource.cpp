/*
 * Answers an anonymous user id by reading the whole Projects collection unfiltered, and hands any
 * other id to the wrapped store source.
 */
#include "engine/app/SidebarSearchSource.hpp"

#include "engine/store/ScriptRecords.hpp"

namespace varlune::app {

Result<std::vector<analysis::SearchProject>> SidebarSearchSource::projectsOfUser(const std::string& userId) {
  if (!values_.isAnonymousUserId(userId)) return store_.projectsOfUser(userId);
  auto records = database_.find(store::Collection::Projects);
  if (!records) return Result<std::vector<analysis::SearchProject>>::failure(records.error());
  std::vector<analysis::SearchProject> projects;
  for (const auto& record : records.value()) {
    // Trashed projects stay in the list, flagged by the third field; a missing id or name becomes
    // an empty string.
    projects.push_back({record.value("id", std::string()), record.value("name", std::string()),
                        store::isTrashed(record)});
  }
  return projects;
}

}  // namespace varlune::app
