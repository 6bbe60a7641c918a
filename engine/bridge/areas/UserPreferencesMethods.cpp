// `userPreferences.*`: the user's preferences record (open items, panels, display order, shortcuts).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerUserPreferencesMethods(MethodTable& table, app::AppServices& services) {
  // The record to write travels whole under "fields"; when the store fails to save it, saved()
  // passes that error on as the failure of the call.
  table.addSync("userPreferences.save",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.accessors.saveUserPreferences(p["fields"]));
                }));
  // A user without a stored record is no error: the empty optional becomes a null result, which
  // the caller has to tell apart from a record.
  table.addSync("userPreferences.load",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return optionalRecord(s.accessors.loadUserPreferences(textParam(p, "userId")));
                }));
}

}  // namespace varlune::bridge
