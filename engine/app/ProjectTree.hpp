// The project tree the sidebar shows, read in one pass: the user's projects outside the trash (every local project
// for the anonymous user) split into the private and the public section, each with its scripts outside the trash
// and their scenes, characters, locations and props. Each list follows the display order kept in the user's
// preferences (`uiOrder`): ids in the order list first, by their place in it, the others after in read order.
#pragma once

#include "engine/store/StoreServices.hpp"

#include <string>
#include <vector>

namespace varlune::app {

using Json = nlohmann::ordered_json;

// Orders records by an order list of ids: listed ids first, in the list's order; the rest keep their order.
void applyDisplayOrder(std::vector<Json>& records, const Json& orderList);

class ProjectTree {
 public:
  explicit ProjectTree(store::StoreServices& store) : store_(store) {}

  // {privateProjects, publicProjects}.
  Result<Json> load(const std::string& userId);

 private:
  store::StoreServices& store_;
};

}  // namespace varlune::app
