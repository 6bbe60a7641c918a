// The search source over the local database: projects by owner, scripts by project, notes by script, and stored
// content decoded through the content manager (which keeps decoded texts of unchanged scripts in its cache).
#pragma once

#include "engine/analysis/search/SearchSource.hpp"
#include "engine/store/ContentManager.hpp"
#include "engine/store/Database.hpp"

namespace varlune::app {

class StoreSearchSource final : public analysis::SearchSource {
 public:
  StoreSearchSource(store::Database& database, store::ContentManager& content);

  Result<std::vector<analysis::SearchProject>> projectsOfUser(const std::string& userId) override;
  // In index order: by project id, then by script id.
  Result<std::vector<analysis::SearchScript>> scriptsOfProjects(const std::vector<std::string>& projectIds) override;
  Result<std::vector<analysis::SearchNote>> notesOfScripts(const std::vector<std::string>& scriptIds) override;
  Result<std::string> loadContent(const analysis::SearchScript& script) override;

 private:
  store::Database& database_;
  store::ContentManager& content_;
};

}  // namespace varlune::app
