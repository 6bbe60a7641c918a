// `backup.*`: the statistics of the store, the last backup time with the reminder, the export of all local data to
// one file and its import by merge or by replace. Inside the desktop shell the engine writes the file into the
// writer's Downloads folder (or at the path a save dialog chose); a page in a browser asks for the file's text and
// offers it as a download itself.
#include "engine/bridge/RegisterMethods.hpp"
#include "engine/bridge/areas/WithData.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/backup/BackupFile.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace varlune::bridge {
namespace {

Json failed(const std::string& error) { return Json{{"success", false}, {"error", error}}; }

std::string optionalText(const Json& params, const char* name) {
  const auto found = params.find(name);
  return found == params.end() || found->is_null() ? std::string() : found->get<std::string>();
}

Json exportBackup(store::backup::BackupService& backups, const Json& params) {
  const std::string target = optionalText(params, "target");
  if (target == "content") return backups.exportToMemory();
  if (target != "downloads" && target != "folder") return failed("Unknown export target: " + target);
  std::filesystem::path folder;
  if (target == "folder") {
    folder = optionalText(params, "folder");
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder)) {
      return failed("The chosen folder does not exist: " + folder.string());
    }
  } else {
    auto downloads = store::backup::downloadsFolder();
    if (!downloads) return failed(downloads.error());
    folder = *downloads;
  }
  return backups.exportToFolder(folder);
}

}  // namespace

void registerBackupMethods(MethodTable& table, app::AppServices& services) {
  table.addSync("backup.statistics",
                withData(services, [](app::DataServices& s, const Json&) { return s.backup.statistics(); }));
  table.addSync("backup.status",
                withData(services, [](app::DataServices& s, const Json&) { return s.backup.status(); }));
  // target: "downloads" (the Downloads folder), "folder" (with `folder`, a folder the writer chose) or "content"
  // (the file's text in the answer). The file is never written over an existing one.
  table.addSync("backup.export", withData(services, [](app::DataServices& s, const Json& p) -> Result<Json> {
                  return exportBackup(s.backup, p);
                }));
  table.addSync("backup.import", withData(services, [](app::DataServices& s, const Json& p) -> Result<Json> {
                  const std::string mode = p["mode"].get<std::string>();
                  if (mode != "merge" && mode != "replace") return failed("Unknown import mode: " + mode);
                  return s.backup.importFile(
                      p["content"].get_ref<const std::string&>(), p["fileName"].get_ref<const std::string&>(),
                      mode == "merge" ? store::backup::ImportMode::Merge : store::backup::ImportMode::Replace,
                      p["userId"].get<std::string>());
                }));
}

}  // namespace varlune::bridge
