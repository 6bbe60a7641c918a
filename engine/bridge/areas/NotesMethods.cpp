// `notes.*`: a script's notes: written by the writer (save, content, colour, delete, or together with the marks in
// the text: saveWithContent) and reassigned by the save road.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/app/EditorSaves.hpp"
#include "engine/bridge/areas/StoreAnswers.hpp"
#include "engine/bridge/areas/WithData.hpp"

namespace varlune::bridge {

void registerNotesMethods(MethodTable& table, app::AppServices& services) {
  // A note and its marks in the text as one unit: the text saved and the note put or removed in one transaction.
  table.addSync("notes.saveWithContent", withData(services, [](app::DataServices& s, const Json& p) {
                  const Json note = p.contains("note") ? p["note"] : Json();
                  const std::string removeNoteId =
                      p.contains("removeNoteId") ? textParam(p, "removeNoteId") : std::string();
                  return app::saveEditorNote(s, textParam(p, "scriptId"), p["content"].get_ref<const std::string&>(),
                                             note, removeNoteId);
                }));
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
