// The search source that sees the projects the sidebar shows: every local project for the anonymous writer (whose
// sidebar lists all local projects, whoever owns them), the account's own projects otherwise. Everything else is
// read as the store's search source reads it.
#pragma once

#include "engine/app/StoreSearchSource.hpp"
#include "engine/store/KeyValueStore.hpp"

namespace varlune::app {

class SidebarSearchSource final : public analysis::SearchSource {
 public:
  SidebarSearchSource(store::Database& database, store::ContentManager& contents)
      : database_(database), values_(database), store_(database, contents) {}

  Result<std::vector<analysis::SearchProject>> projectsOfUser(const std::string& userId) override;
  Result<std::vector<analysis::SearchScript>> scriptsOfProjects(const std::vector<std::string>& projectIds) override {
    return store_.scriptsOfProjects(projectIds);
  }
  Result<std::vector<analysis::SearchNote>> notesOfScripts(const std::vector<std::string>& scriptIds) override {
    return store_.notesOfScripts(scriptIds);
  }
  Result<std::string> loadContent(const analysis::SearchScript& script) override { return store_.loadContent(script); }

 private:
  store::Database& database_;
  store::KeyValueStore values_;
  app::StoreSearchSource store_;
};

}  // namespace varlune::app
