// `versions.*`: the history of the scripts. Each call translates into one call of the version history service; the
// list of a script changes are also pushed as "versions.changed" events.
#include "engine/app/EditorSaves.hpp"
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/WithData.hpp"

#include <functional>
#include <optional>
#include <string>

namespace varlune::bridge {
namespace {

using Body = std::function<Result<Json>(app::versions::VersionHistory& history, const Json& params)>;

// Narrows withData to the version history, so a body given here works on that one service. The
// data is opened first; if that fails, its error is the answer and the body does not run.
MethodTable::SyncHandler withHistory(app::AppServices& services, Body body) {
  return withData(services, [body = std::move(body)](app::DataServices& data, const Json& params) {
    return body(data.versions, params);
  });
}

std::string text(const Json& params, const char* name) { return params[name].get<std::string>(); }

// An absent field and an explicit null both become nullopt, while "" stays an empty string. The
// contains() test has to come first, because operator[] on a const Json needs the key to exist.
std::optional<std::string> optionalText(const Json& params, const char* name) {
  if (!params.contains(name) || params[name].is_null()) return std::nullopt;
  return params[name].get<std::string>();
}

// Keeps the two negative outcomes apart: a failed Result stays a failure with its error, while a
// successful false is answered as the plain result false.
Result<Json> answer(Result<bool> outcome) {
  if (!outcome) return Result<Json>::failure(outcome.error());
  return Json(outcome.value());
}

}  // namespace

void registerVersionMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("versions.list",
                withHistory(services, [](auto& history, const Json& p) { return history.list(text(p, "scriptId")); }));
  table.addSync("versions.track", withHistory(services, [](auto& history, const Json& p) {
                  return history.track(text(p, "scriptId"), optionalText(p, "userId"));
                }));
  table.addSync("versions.createSnapshot", withHistory(services, [](auto& history, const Json& p) {
                  return history.createSnapshot(text(p, "scriptId"), optionalText(p, "title"),
                                                optionalText(p, "userId"));
                }));
  // Goes through withData instead of withHistory because restoreForEditor takes the whole set of
  // data services, not just the history.
  table.addSync("versions.restore", withData(services, [](app::DataServices& data, const Json& p) {
                  return app::restoreForEditor(data, text(p, "scriptId"), text(p, "versionId"),
                                               optionalText(p, "userId"));
                }));
  // Here and in versions.delete the version itself is named by "id"; versions.restore calls it
  // "versionId" and wants the script as well.
  table.addSync("versions.rename", withHistory(services, [](auto& history, const Json& p) {
                  return answer(history.rename(text(p, "id"), text(p, "title")));
                }));
  table.addSync("versions.delete", withHistory(services, [](auto& history, const Json& p) {
                  return answer(history.remove(text(p, "id")));
                }));
}

}  // namespace varlune::bridge
