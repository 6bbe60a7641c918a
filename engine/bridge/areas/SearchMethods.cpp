/*
 * Answers a sidebar search by turning the call's parameters into a request, running it over the
 * local store and returning the hits as a JSON array. The core overload knows the store only
 * through an accessor function, and the other overload builds that accessor from the application's
 * services. The accessor is called on each search, not at registration, so a store that cannot be
 * opened fails that search alone.
 */
#include "engine/bridge/areas/SearchMethods.hpp"

#include "engine/analysis/search/ScriptSearch.hpp"
#include "engine/app/SidebarSearchSource.hpp"
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/config/Configuration.hpp"

#include <string>

namespace varlune::bridge {
namespace {

// A missing or non-string parameter becomes an empty string, so it never fails the search here.
std::string text(const Json& params, const char* name) {
  auto found = params.find(name);
  return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void registerSearchMethods(MethodTable& table, SearchStoreAccess searchStore) {
  table.addSync("search.run", [searchStore = std::move(searchStore)](const Json& params) -> Result<Json> {
    auto store = searchStore();
    if (!store) return Result<Json>::failure(store.error());
    // The three pointers are used without a test, so an accessor that reports success must have
    // filled them all.
    app::SidebarSearchSource source(*store->database, *store->contents);
    analysis::SearchRequest request;
    request.query = text(params, "query");
    request.userId = text(params, "userId");
    // Without a limit from the caller, the configured maximum applies.
    request.limit = static_cast<int>(params.value("limit", config::SEARCH_MAX_RESULTS));
    request.activeScriptId = text(params, "activeScriptId");
    Json results = Json::array();
    for (const auto& result : analysis::searchScripts(source, *store->texts, request)) {
      results.push_back(analysis::toJson(result));
    }
    return results;
  });
}

void registerSearchMethods(MethodTable& table, app::AppServices& services) {
  // Services is captured by reference and must outlive the table. The store handed out only points
  // into objects held elsewhere, so it owns nothing.
  registerSearchMethods(table, [&services]() -> Result<SearchStore> {
    auto data = services.data();
    if (!data) return Result<SearchStore>::failure(data.error());
    return SearchStore{&data.value()->store.database, &data.value()->store.contents, &services.searchTexts()};
  });
}

}  // namespace varlune::bridge
