// The sync engine's full sync of a large store through the stand-in: a device with 200 scripts of 120 pages signs
// up (the hand-over and the full sync push everything to the empty account), then a new device signs in and pulls
// it all. Each half runs in its own process, so each peak memory is its own; the push's records per second stand
// next to the stand-in's own bulk upsert rate for the same rows stored new, measured in the same run just before and
// just after the push, with the server quietened (vacuumed, checkpointed) before each timed phase.
//   with-cloud.sh varlune-cloud bash -c 'varlune_sync_engine_benchmark push <dir> && varlune_sync_engine_benchmark pull <dir>'
#include "cloud/tests/CloudClient.hpp"
#include "engine/bridge/Engine.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/store/Database.hpp"
#include "engine/sync/WireNames.hpp"

#include <malloc.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace varlune {
namespace {

using bridge::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kScripts = 200;
constexpr int kPages = 120;
constexpr int kBlocksPerPage = 24;  // headings, action, character cues and dialogue: about a page of screenplay

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

long peakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// The push inside the full sync, timed by the engine's own log lines: from the plan's "Processing ..." (the queue is
// read and planned by then) to "Bulk sync queue processing complete".
class PushTimer final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  static std::shared_ptr<PushTimer> attach() {
    varlune::log::debug("[Bench]", "attaching the push timer");  // makes the engine's logger exist
    auto timer = std::make_shared<PushTimer>();
    spdlog::get("varlune")->sinks().push_back(timer);
    return timer;
  }
  std::optional<std::pair<Clock::time_point, Clock::time_point>> span() {
    std::lock_guard lock(mutex_);
    if (!started_ || !ended_) return std::nullopt;
    return std::make_pair(*started_, *ended_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    const std::string_view text(message.payload.data(), message.payload.size());
    if (!started_ && text.starts_with("[Sync] Processing ")) {
      started_ = Clock::now();
      cpuAtStart_ = processCpuSeconds();
    }
    if (started_ && !ended_ && text.starts_with("[Sync] Bulk sync queue processing complete")) {
      ended_ = Clock::now();
      cpuSeconds_ = processCpuSeconds() - cpuAtStart_;
    }
  }
  void flush_() override {}

 public:
  // The CPU time the whole pushing process (every thread) spent during the push.
  double cpuSeconds() {
    std::lock_guard lock(mutex_);
    return cpuSeconds_;
  }

 private:
  static double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  double cpuAtStart_ = 0;
  double cpuSeconds_ = 0;
  std::optional<Clock::time_point> started_;
  std::optional<Clock::time_point> ended_;
};

class Device {
 public:
  explicit Device(const std::filesystem::path& folder) : engine_(folder) {
    subscription_ = engine_.events().subscribe([this](std::string_view event, const Json& data) {
      if (event != "sync.fullSync") return;
      std::lock_guard lock(mutex_);
      phases_.push_back(data.value("phase", std::string()));
      changed_.notify_all();
    });
  }
  ~Device() { engine_.events().unsubscribe(subscription_); }

  Json call(const std::string& method, Json params = Json::object()) {
    auto answered = std::make_shared<std::promise<Json>>();
    engine_.call(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                 [answered](Json answer) { answered->set_value(std::move(answer)); });
    Json answer = answered->get_future().get();
    if (!answer.contains("result")) throw std::runtime_error(method + ": " + answer.dump());
    return answer["result"];
  }
  bool waitCompleted(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      return std::find(phases_.begin(), phases_.end(), "completed") != phases_.end();
    });
  }

 private:
  bridge::Engine engine_;
  bridge::EventHub::Subscription subscription_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> phases_;
};

std::string screenplay(int script) {
  document::Document tree;
  for (int page = 0; page < kPages; ++page) {
    for (int block = 0; block < kBlocksPerPage; ++block) {
      const int n = page * kBlocksPerPage + block;
      if (block == 0 && page % 2 == 0) {
        tree.blocks.push_back(document::makeScriptParagraph(
            "heading", "INT. ROOM " + std::to_string(n % 37) + " - " + (n % 2 ? "DAY" : "NIGHT")));
      } else if (block % 3 == 1) {
        tree.blocks.push_back(document::makeScriptParagraph("character", "PERSON " + std::to_string(n % 11)));
      } else if (block % 3 == 2) {
        tree.blocks.push_back(document::makeScriptParagraph(
            "dialogue", "Line " + std::to_string(n) + " of script " + std::to_string(script) +
                            ", said with the weight of everything that came before it."));
      } else {
        tree.blocks.push_back(document::makeScriptParagraph(
            "action", "Something happens in beat " + std::to_string(n) + ": a door, a look, a long silence."));
      }
    }
  }
  return document::writeDocument(tree);
}

// The rows the device holds, in the wire form the engine sent.
std::vector<std::pair<std::string, Json>> wireRows(const std::filesystem::path& folder) {
  auto database = store::Database::open(folder / "varlunedb.sqlite", 0);
  if (!database) throw std::runtime_error(database.error());
  std::vector<std::pair<std::string, Json>> rows;
  for (const store::Collection collection : sync::kPushOrder) {
    auto records = database.value()->find(collection);
    if (!records) throw std::runtime_error(records.error());
    for (const Json& record : records.value()) rows.emplace_back(std::string(store::nameOf(collection)), sync::toWire(record));
  }
  return rows;
}

// The same rows under fresh ids, references included, for another account: each is stored new, as in the push to
// the empty account, not updated in place.
std::vector<std::pair<std::string, Json>> freshCopies(const std::vector<std::pair<std::string, Json>>& rows,
                                                      const std::string& accountId, const std::string& suffix) {
  std::vector<std::pair<std::string, Json>> copies = rows;
  for (auto& [table, row] : copies) {
    for (const char* key : {"id", "project_id", "script_id"}) {
      if (row.contains(key) && row[key].is_string()) row[key] = row[key].get<std::string>() + suffix;
    }
    if (row.contains("user_id")) row["user_id"] = accountId;
  }
  return copies;
}

// The stand-in's own rate: rows upserted straight over HTTP, slices of 50, the slices of one table four at a time.
double rawUpsertRate(const std::vector<std::pair<std::string, Json>>& rows, const std::string& token) {
  const auto started = Clock::now();
  std::size_t at = 0;
  while (at < rows.size()) {
    const std::string table = rows[at].first;
    std::vector<nlohmann::json> slices;
    while (at < rows.size() && rows[at].first == table) {
      if (slices.empty() || slices.back().size() >= static_cast<std::size_t>(config::BULK_SYNC_BATCH_SIZE)) {
        slices.push_back(nlohmann::json::array());
      }
      slices.back().push_back(nlohmann::json::parse(rows[at].second.dump()));
      ++at;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
      workers.emplace_back([&] {
        cloud::testing::CloudClient own;
        for (std::size_t i = next++; i < slices.size(); i = next++) {
          own.rpc("bulk_upsert_with_conflict_resolution", {{"p_table_name", table}, {"p_data", slices[i]}}, token);
        }
      });
    }
    for (auto& worker : workers) worker.join();
  }
  return static_cast<double>(rows.size()) / seconds(Clock::now() - started);
}

// Lets PostgreSQL finish the work a timed phase left behind (dead rows, statistics, dirty pages) before the next
// one, so that the push and the stand-in's own upserts meet the server in the same state.
void quietServer() {
  for (const char* sql : {"VACUUM ANALYZE", "CHECKPOINT"}) {
    const std::string command =
        "psql \"" + environment("VARLUNE_CLOUD_ADMIN_DSN") + "\" -X -q -v ON_ERROR_STOP=1 -c \"" + sql + "\" >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error(std::string("the server could not run ") + sql);
  }
}

// The stand-in's own rate of storing the rows new, under fresh ids in an empty account of their own.
double rawInsertRate(cloud::testing::CloudClient& client, const std::vector<std::pair<std::string, Json>>& rows,
                     const std::string& name) {
  const cloud::testing::Account account = client.createAccount(name + "-" + std::to_string(::getpid()));
  if (account.id.empty()) throw std::runtime_error("an account for the stand-in's own upserts could not sign up");
  return rawUpsertRate(freshCopies(rows, account.id, "-" + name), account.accessToken);
}

int push(const std::filesystem::path& dir) {
  const std::filesystem::path folder = dir / "device-a";
  std::filesystem::remove_all(folder);
  const std::string email = "bench-" + std::to_string(::getpid()) + "@example.org";
  const std::string password = "correct horse 42";
  std::size_t rowCount = 0;
  double pushSeconds = 0;
  double planSeconds = 0;
  double pushAloneSeconds = 0;
  const auto timer = PushTimer::attach();
  // Writing the store takes longer than the push; a store written once is kept beside the results and copied for
  // later runs (delete <dir>/store-template to write it again).
  const std::filesystem::path kept = dir / "store-template";
  if (!std::filesystem::exists(kept)) {
    Device device(folder);
    const std::string guest = device.call("auth.initialize")["user"]["id"];
    device.call("projects.save", {{"fields", {{"id", "project-bench"}, {"name", "Bench"}, {"isPrivate", true},
                                              {"userId", guest}}}});
    const auto writing = Clock::now();
    for (int i = 0; i < kScripts; ++i) {
      const std::string id = "script-bench-" + std::to_string(i);
      device.call("scripts.save", {{"fields", {{"id", id}, {"title", "Script " + std::to_string(i)},
                                               {"projectId", "project-bench"}}}});
      device.call("scripts.saveContent", {{"scriptId", id}, {"content", screenplay(i)}});
    }
    std::printf("store written: %d scripts of %d pages in %.1f s\n", kScripts, kPages, seconds(Clock::now() - writing));
  }
  if (std::filesystem::exists(kept)) {
    std::filesystem::copy(kept, folder, std::filesystem::copy_options::recursive);
  } else {
    std::filesystem::copy(folder, kept, std::filesystem::copy_options::recursive);
  }
  // The same rows stored new by the stand-in alone, before the push and after it: the server's state moves with
  // every phase (table sizes, autovacuum), so the push is held against both.
  cloud::testing::CloudClient client;
  double insertsBefore = 0;
  {
    const auto rows = wireRows(folder);
    quietServer();
    insertsBefore = rawInsertRate(client, rows, "bench-before");
  }
  quietServer();
  // The peak reported is the push's, not the store's writing or the stand-in's own upserts.
  malloc_trim(0);
  resetPeakMemory();
  {
    Device device(folder);
    device.call("auth.initialize");
    const auto started = Clock::now();
    const Json signedUp = device.call("auth.signUp", {{"email", email}, {"password", password}});
    if (signedUp.value("success", false) != true) throw std::runtime_error(signedUp.dump());
    if (!device.waitCompleted(1800s)) throw std::runtime_error("the full sync did not complete");
    pushSeconds = seconds(Clock::now() - started);
    const auto pushed = timer->span();
    if (!pushed) throw std::runtime_error("the push's log lines were not seen");
    planSeconds = seconds(pushed->first - started);
    pushAloneSeconds = seconds(pushed->second - pushed->first);
    const Json status = device.call("sync.status");
    std::printf("full sync to the empty account: %.1f s (pending %s, failed %s)\n", pushSeconds,
                status["pending"].dump().c_str(), status["failed"].dump().c_str());
  }
  const long pushPeakKb = peakMemoryKb();
  const auto rows = wireRows(folder);
  rowCount = rows.size();
  std::size_t bytes = 0;
  for (const auto& [table, row] : rows) bytes += row.dump().size();
  std::printf("records pushed: %zu (%.1f MB in wire form); push with its pull: %.0f records/s\n", rowCount,
              bytes / 1e6, rowCount / pushSeconds);
  std::printf("sign-up to the planned push: %.1f s; push alone: %.1f s, %.0f records/s, %.2f CPU-seconds of the "
              "device's process\n",
              planSeconds, pushAloneSeconds, rowCount / pushAloneSeconds, timer->cpuSeconds());
  std::printf("peak memory of the pushing device's process: %.1f MB\n", pushPeakKb / 1024.0);
  const double pushRate = rowCount / pushAloneSeconds;
  quietServer();
  const double insertsAfter = rawInsertRate(client, rows, "bench-after");
  const double inserts = (insertsBefore + insertsAfter) / 2;
  std::printf("stand-in's own bulk upsert of the same rows, stored new in an empty account: %.0f records/s before "
              "the push, %.0f after; the client adds %.0f%% to their mean\n",
              insertsBefore, insertsAfter, (inserts / pushRate - 1) * 100);
  // Resending is harmless (an equal local_modified_at wins): every row is updated in place.
  quietServer();
  const std::string token = client.signIn(email, password).body["access_token"];
  const double updates = rawUpsertRate(rows, token);
  std::printf("stand-in's own bulk upsert of the pushed rows again (each updated in place): %.0f records/s\n",
              updates);
  std::ofstream(dir / "account") << email << "\n" << password << "\n" << rowCount << "\n";
  return 0;
}

int pull(const std::filesystem::path& dir) {
  std::ifstream saved(dir / "account");
  std::string email, password;
  std::size_t expected = 0;
  std::string count;
  std::getline(saved, email);
  std::getline(saved, password);
  std::getline(saved, count);
  expected = count.empty() ? 0 : std::stoul(count);
  const std::filesystem::path folder = dir / "device-b";
  std::filesystem::remove_all(folder);
  std::size_t got = 0;
  {
    Device device(folder);
    device.call("auth.initialize");
    const auto started = Clock::now();
    const Json signedIn = device.call("auth.signIn", {{"email", email}, {"password", password}});
    if (signedIn.value("success", false) != true) throw std::runtime_error(signedIn.dump());
    if (!device.waitCompleted(1800s)) throw std::runtime_error("the full sync did not complete");
    std::printf("full sync of a new device: %.1f s\n", seconds(Clock::now() - started));
  }
  got = wireRows(folder).size();
  std::printf("records on the new device: %zu of %zu\n", got, expected);
  std::printf("peak memory of the new device's process: %.1f MB\n", peakMemoryKb() / 1024.0);
  return got >= expected ? 0 : 1;
}

}  // namespace
}  // namespace varlune

int main(int argc, char** argv) {
  if (argc != 3 || varlune::environment("VARLUNE_CLOUD_URL").empty()) {
    std::fprintf(stderr, "usage (through cloud/tests/with-cloud.sh): %s push|pull <folder>\n", argv[0]);
    return 2;
  }
  setenv("VARLUNE_SUPABASE_URL", varlune::environment("VARLUNE_CLOUD_URL").c_str(), 1);
  setenv("VARLUNE_SUPABASE_KEY", varlune::environment("VARLUNE_CLOUD_API_KEY").c_str(), 1);
  setenv("VARLUNE_SECRET_STORE", "memory", 1);
  try {
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    return std::string(argv[1]) == "push" ? varlune::push(dir) : varlune::pull(dir);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    return 1;
  }
}
