// `scriptMetadata.*`: the title page record of a script ("metadata-" + script id).
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerScriptMetadataMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("scriptMetadata.save",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // Passes the fields on as they came; this method adds no check of its own.
                  return saved(s.accessors.saveScriptMetadata(p["fields"]));
                }));
  table.addSync("scriptMetadata.load",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  // The caller gives the script's id, not the metadata record's own id. Finding
                  // the record from it is left to the accessor.
                  return optionalRecord(s.accessors.loadScriptMetadata(textParam(p, "scriptId")));
                }));
}

}  // namespace varlune::bridge
