// `notes.*`: a script's notes: written by the writer (save, content, colour, delete) and reassigned by the save road.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"

namespace varlune::bridge {

void registerNotesMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("notes.load", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return recordList(s.accessors.loadNotes(textParam(p, "scriptId")));
                }));
  table.addSync("notes.updateContent",
                withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.accessors.updateNoteContent(textParam(p, "id"), textParam(p, "content")));
                }));
  table.addSync("notes.updateColor", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.accessors.updateNoteColor(textParam(p, "id"), textParam(p, "color")));
                }));
  table.addSync("notes.save", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return saved(s.accessors.saveNote(p["fields"]));
                }));
  table.addSync("notes.delete", withServices(services, [](store::StoreServices& s, const Json& p) -> Result<Json> {
                  return Json(s.accessors.deleteNote(textParam(p, "id")));
                }));
}

}  // namespace varlune::bridge
