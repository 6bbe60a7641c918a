// Throughput of the sync functions through the stand-in and a real PostgreSQL server: 10 000 records pushed in
// slices of 50 by four concurrent clients (four sessions of one account, as four devices), then one pull of
// everything. Run with cloud/bench/run-benchmark.sh, which starts the servers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "cloud/tests/SyncRecords.hpp"
#include "engine/config/Configuration.hpp"

namespace varlune::cloud::testing {
namespace {

constexpr int kRecords = 10000;
// The push loop steps by this size and fills whole slices, so it has to divide kRecords /
// kClients. With 50, each client covers 2500 records in 50 calls; a remainder would run the last
// slice into the next client's numbers.
constexpr int kSlice = static_cast<int>(config::BULK_SYNC_BATCH_SIZE);  // the sync engine's slice
constexpr int kClients = 4;

struct Workspace {
  Account account;
  std::string scriptId;
  bool ready = false;
};

// One account with a project and a script for the records to hang from.
Workspace& workspace() {
  // The initializer runs once, on the first call, so both benchmarks share one account and script.
  // A failed setup is kept too: ready stays false for the rest of the process and both benchmarks
  // skip themselves.
  static Workspace shared = [] {
    Workspace made;
    CloudClient client;
    made.account = client.createAccount("bench");
    if (made.account.id.empty()) return made;
    std::string prefix = made.account.id.substr(0, 8);
    made.scriptId = "script-" + prefix;
    bool project = upsert(client, made.account, "projects",
                          json::array({projectRecord(made.account, "project-" + prefix)}))
                       .status == 200;
    bool script = upsert(client, made.account, "scripts",
                         json::array({scriptRecord(made.scriptId, "project-" + prefix)}))
                      .status == 200;
    made.ready = project && script;
    return made;
  }();
  return shared;
}

void PushTenThousandRecords(benchmark::State& state) {
  Workspace& space = workspace();
  if (!space.ready) {
    state.SkipWithError("the stand-in is not reachable (run through cloud/bench/run-benchmark.sh)");
    return;
  }
  // Each client signs in on its own, like a separate device.
  std::vector<Account> devices;
  // Signing in happens before the timed loop, so it does not count towards the push. The vector is
  // complete before a thread starts and is only read afterwards, so the threads index it without a
  // lock.
  for (int i = 0; i < kClients; ++i) {
    CloudClient client;
    Reply session = client.signIn(space.account.email, space.account.password);
    Account device = space.account;
    device.accessToken = session.body["access_token"];
    devices.push_back(device);
  }
  int round = 0;
  for (auto _ : state) {
    ++round;
    std::atomic<int> updated{0};
    std::atomic<int> failedCalls{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        CloudClient client;
        // Client c takes its own quarter: c = 2 pushes 5000 to 7499, in slices starting at 5000,
        // 5050 and so on up to 7450.
        for (int start = c * (kRecords / kClients); start < (c + 1) * (kRecords / kClients); start += kSlice) {
          json slice = json::array();
          for (int i = start; i < start + kSlice; ++i) {
            // The round is part of the id, so a further iteration would send new scenes instead of
            // rewriting the last ones.
            json scene = childRecord("scenes", "scene-" + std::to_string(round) + "-" + std::to_string(i),
                                     space.scriptId, 1000 + round);
            scene["excerpt"] = "Rain on the window. She waits by the door, counting the seconds between cars.";
            slice.push_back(scene);
          }
          Reply reply = upsert(client, devices[c], "scenes", slice);
          // A failed call is counted and the client goes on with its next slice; the check after
          // the join turns it into a benchmark error.
          if (reply.status != 200) {
            ++failedCalls;
            continue;
          }
          updated += reply.body["summary"]["updated"].get<int>();
        }
      });
    }
    for (std::thread& client : clients) client.join();
    if (updated != kRecords || failedCalls != 0) {
      state.SkipWithError("not every record was stored");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRecords), benchmark::Counter::kIsRate);
}
// Real time is measured because the work happens on other threads, whose CPU time the benchmark
// thread would not show.
BENCHMARK(PushTenThousandRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Reads back what the push benchmark stored for the shared account, so it has to be registered
// after it. Run alone, it would find none of those scenes.
void PullEverything(benchmark::State& state) {
  Workspace& space = workspace();
  if (!space.ready) {
    state.SkipWithError("the stand-in is not reachable (run through cloud/bench/run-benchmark.sh)");
    return;
  }
  CloudClient client;
  std::size_t rows = 0;
  for (auto _ : state) {
    Reply reply = pull(client, space.account);
    if (reply.status != 200) {
      state.SkipWithError("the pull failed");
      return;
    }
    rows = reply.body["scenes"].size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(PullEverything)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace varlune::cloud::testing
