// The record services of projects: saving, the owner's project list, the trash, and deleting a project for good
// together with all its scripts. Only saveProject throws, when the record has no id.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/store/RecordStore.hpp"
#include "engine/store/ScriptRecords.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varlune::store {

class ProjectRecords {
 public:
  ProjectRecords(RecordStore& records, ScriptRecords& scripts, KeyValueStore& values)
      : records_(records), scripts_(scripts), values_(values) {}

  // Throws std::invalid_argument("Project ID is required") without id.
  Result<Json> saveProject(const Json& fields);
  // The anonymous user sees every project in the store, an account only its own; never projects in the trash.
  std::vector<Json> loadProjects(const std::string& userId);
  std::optional<Json> getProject(const std::string& id);
  // Stamps the project and every one of its scripts (trashed ones included) with one deletedAt.
  bool softDeleteProject(const std::string& id);
  std::vector<Json> loadTrashedProjects(const std::string& userId);
  bool removeProjectPermanently(const std::string& id);

 private:
  RecordStore& records_;
  ScriptRecords& scripts_;
  KeyValueStore& values_;
};

}  // namespace varlune::store
