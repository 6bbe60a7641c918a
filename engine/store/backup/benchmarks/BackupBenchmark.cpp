// Times the export and the import of a large store and reports each one's peak memory. Each step runs in a process
// of its own (the peak resident size of a process never goes down), so run the steps one after another:
//
//   backup_benchmark fill <folder> <screenplay.fountain> [scripts=200] [pages=120]
//   backup_benchmark export <folder>        writes <folder>/export/<name>.varlune
//   backup_benchmark import <folder> <file> replaces the store <folder>/imported.sqlite with the file
//
// The scripts are made from a real screenplay, repeated to the page count and told apart by a line of their own.
#include "engine/common/Log.hpp"
#include "engine/common/ManualScheduler.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/interchange/pagination/ScreenInput.hpp"
#include "engine/store/StoreServices.hpp"
#include "engine/store/backup/BackupService.hpp"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <filesystem>

namespace {

using namespace varlune;
using Json = store::Json;

class NoChanges : public store::ChangeRecorder {
 public:
  Status enqueueChange(std::string_view, std::string_view, store::ChangeOperation, std::optional<Json>) override {
    return ok();
  }
};

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Read straight into a string of the file's size: a string stream would hold the file two or three times over for a
// moment, and that moment would be the import's peak.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(std::filesystem::file_size(path), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

std::unique_ptr<store::Database> openStore(const std::filesystem::path& file, const Scheduler& clock) {
  auto opened = store::Database::open(file, clock.nowMs());
  if (!opened) {
    std::cerr << opened.error() << "\n";
    std::exit(1);
  }
  return std::move(opened).value();
}

// The screenplay's paragraphs repeated until the document has `pages` screen pages, behind a first heading that
// each script fills with its own number.
Json documentOfPages(const Json& paragraphs, int pages) {
  Json document{{"root", {{"type", "root"}, {"children", Json::array()}}}};
  Json& children = document["root"]["children"];
  children.push_back({{"type", "script-paragraph"}, {"scriptType", "heading"},
                      {"children", {{{"type", "text"}, {"text", "INT. ROOM 0 - DAY"}}}}});
  std::size_t step = 200;
  while (true) {
    for (std::size_t i = 0; i < step; ++i) children.push_back(paragraphs[children.size() % paragraphs.size()]);
    const auto starts = interchange::screenPageStarts(document.dump());
    if (!starts || static_cast<int>(starts->size()) >= pages) break;
    step = std::max<std::size_t>(20, step * (pages - starts->size()) / (starts->size() + 1));
  }
  return document;
}

int fill(const std::filesystem::path& folder, const std::string& screenplay, int scripts, int pages) {
  ManualScheduler clock;
  NoChanges changes;
  std::filesystem::create_directories(folder);
  auto database = openStore(folder / "store.sqlite", clock);
  store::StoreServices services(*database, changes, clock);
  const auto imported = interchange::importScript(interchange::ImportKind::Fountain, readFile(screenplay));
  if (!imported.success) {
    std::cerr << imported.error << "\n";
    return 1;
  }
  const Json paragraphs = Json::parse(imported.content)["root"]["children"];
  (void)services.records.saveRecord(store::Collection::Projects,
                                    {{"id", "project-bench"}, {"name", "Bench"}, {"isPrivate", true}, {"userId", "u"}});
  std::size_t largest = 0;
  Json document = documentOfPages(paragraphs, pages);
  for (int i = 0; i < scripts; ++i) {
    document["root"]["children"][0]["children"][0]["text"] = "INT. ROOM " + std::to_string(i) + " - DAY";
    const std::string content = document.dump();
    largest = std::max(largest, content.size());
    auto saved = services.scripts.saveScript(
        {{"id", "script-" + std::to_string(i)}, {"title", "Script " + std::to_string(i)}, {"projectId", "project-bench"},
         {"content", content}});
    if (!saved) {
      std::cerr << saved.error() << "\n";
      return 1;
    }
  }
  std::printf("filled %d scripts of %d pages; largest document %.1f KB; store file %.1f MB\n", scripts, pages,
              largest / 1024.0, std::filesystem::file_size(folder / "store.sqlite") / 1048576.0);
  return 0;
}

int exportStore(const std::filesystem::path& folder) {
  ManualScheduler clock;
  NoChanges changes;
  auto database = openStore(folder / "store.sqlite", clock);
  store::StoreServices services(*database, changes, clock);
  store::backup::BackupService backups(*database, services.values, clock);
  std::filesystem::create_directories(folder / "export");
  const double before = residentMegabytes();
  const auto start = std::chrono::steady_clock::now();
  const Json answer = backups.exportToFolder(folder / "export");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!answer["success"].get<bool>()) {
    std::cerr << answer.dump() << "\n";
    return 1;
  }
  std::printf("export: %.2f s, file %.1f MB (ratio %.3f), resident before %.1f MB, peak %.1f MB\n%s\n", seconds,
              std::filesystem::file_size(answer["path"].get<std::string>()) / 1048576.0,
              answer["compressionRatio"].get<double>(), before, peakMegabytes(),
              answer["path"].get<std::string>().c_str());
  return 0;
}

int importFile(const std::filesystem::path& folder, const std::string& file) {
  ManualScheduler clock;
  NoChanges changes;
  std::filesystem::remove(folder / "imported.sqlite");
  auto database = openStore(folder / "imported.sqlite", clock);
  store::StoreServices services(*database, changes, clock);
  store::backup::BackupService backups(*database, services.values, clock);
  const std::string text = readFile(file);
  const double before = residentMegabytes();
  const auto start = std::chrono::steady_clock::now();
  const Json answer = backups.importFile(text, file, store::backup::ImportMode::Replace, "u");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!answer["success"].get<bool>()) {
    std::cerr << answer.dump() << "\n";
    return 1;
  }
  std::printf("import: %.2f s, %s, resident before (file read) %.1f MB, peak %.1f MB\n", seconds,
              answer["imported"].dump().c_str(), before, peakMegabytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  varlune::log::setLevel("warn");
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "fill" && argc >= 4) {
    return fill(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 200, argc > 5 ? std::atoi(argv[5]) : 120);
  }
  if (mode == "export" && argc == 3) return exportStore(argv[2]);
  if (mode == "import" && argc == 4) return importFile(argv[2], argv[3]);
  std::cerr << "usage: backup_benchmark fill <folder> <screenplay.fountain> [scripts] [pages] | export <folder> | "
               "import <folder> <file>\n";
  return 2;
}
