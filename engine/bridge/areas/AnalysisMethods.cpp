/*
 * Answers the `analysis.*` calls from the script text sent with each request. Three of the
 * handlers keep nothing between calls and compute their answer on the spot;
 * `analysis.requestEntities` instead goes through the shared EntityCalculator, which answers
 * later. Results are turned into JSON here, so the analysis code itself knows nothing of
 * responders.
 */
#include "engine/bridge/areas/AnalysisMethods.hpp"

#include "engine/bridge/RegisterMethods.hpp"

#include "engine/analysis/entities/CommentScenes.hpp"
#include "engine/analysis/entities/EntityCalculation.hpp"
#include "engine/analysis/entities/EntityCalculator.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/config/Configuration.hpp"

#include <memory>
#include <string>

namespace varlune::bridge {
namespace {

// A missing parameter and one that is not text both read as an empty string, so neither raises an
// error here.
std::string text(const Json& params, const char* name) {
  auto found = params.find(name);
  return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The debounced handler keeps a reference to the calculator, which must therefore outlive the
// table's use.
void registerEntities(MethodTable& table, analysis::EntityCalculator& calculator) {
  table.addSync("analysis.calculateEntities", [](const Json& params) -> Result<Json> {
    // Held in a named string because the calculation gets only a view of it.
    const std::string content = text(params, "content");
    return analysis::toJson(analysis::calculateEntities(std::string_view(content), text(params, "scriptId")));
  });

  // The save pipeline's request: answered with the lists once the quiet time has passed without a newer request;
  // a request replaced before it ran is answered with null, its calculation never made.
  table.add("analysis.requestEntities", [&calculator](const Json& params, const Responder& responder) {
    // Two requests within the quiet time show both callbacks at work: the first is resolved with
    // null, the second with its lists. Each callback holds its own copy of the responder, since
    // this handler has long returned when one of them runs.
    calculator.request(
        text(params, "content"), text(params, "scriptId"),
        [responder](analysis::EntityLists lists) { responder.resolve(analysis::toJson(lists)); },
        [responder] { responder.resolve(nullptr); });
  });

  table.addSync("analysis.commentScenes", [](const Json& params) -> Result<Json> {
    const std::string content = text(params, "content");
    // Starts as an object so that a text without comment marks answers {} and not null.
    Json assigned = Json::object();
    for (const auto& [commentId, sceneId] :
         analysis::commentScenes(std::string_view(content), analysis::scenesFromJson(params["scenes"]))) {
      assigned[commentId] = sceneId;
    }
    return assigned;
  });
}

void registerStatistics(MethodTable& table) {
  // The entity lists are those the script store holds; without them they are computed from the content.
  table.addSync("analysis.statistics", [](const Json& params) -> Result<Json> {
    const std::string content = text(params, "content");
    analysis::StatisticsEntities entities;
    // One list being present is enough to skip the calculation: with only `scenes` sent,
    // characters and locations count as empty and are not worked out from the content. Presence
    // decides, so an empty list counts as sent.
    if (params.contains("scenes") || params.contains("characters") || params.contains("locations")) {
      entities.scenes = analysis::scenesFromJson(params.value("scenes", Json::array()));
      entities.characters = analysis::namedEntitiesFromJson(params.value("characters", Json::array()));
      entities.locations = analysis::namedEntitiesFromJson(params.value("locations", Json::array()));
    } else {
      analysis::EntityLists lists = analysis::calculateEntities(std::string_view(content), text(params, "scriptId"));
      // The braces fill the struct by position, so this order must match the order of its fields.
      entities = {std::move(lists.scenes), std::move(lists.characters), std::move(lists.locations)};
    }
    return analysis::toJson(analysis::computeStatistics(std::string_view(content), entities));
  });
}

}  // namespace

// This overload needs only a calculator; the one below takes it from the services.
void registerAnalysisMethods(MethodTable& table, analysis::EntityCalculator& calculator) {
  registerEntities(table, calculator);
  registerStatistics(table);
}

void registerAnalysisMethods(MethodTable& table, app::AppServices& services) {
  registerAnalysisMethods(table, services.entityCalculator());
}

}  // namespace varlune::bridge
