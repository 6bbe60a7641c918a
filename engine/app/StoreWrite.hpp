// One transaction of the app layer's own: retried a few times while another connection holds the write lock, a
// failure otherwise (the transaction rolled back, nothing of it stored).
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Database.hpp"

#include <chrono>
#include <functional>
#include <thread>

namespace varlune::app {

// body may decline with an expected failure ("Script not found"): that rolls back and is the answer, unretried.
inline Status writeCheckedWithRetries(store::Database& database,
                                      const std::function<Status(store::Writer&)>& body) {
  constexpr int kAttempts = 4;
  constexpr int kStepMs = 10;
  store::WriteOutcome outcome;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    outcome = database.writeChecked(body);
    if (outcome.status || !outcome.busy) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs * attempt));
  }
  return outcome.status;
}

inline Status writeWithRetries(store::Database& database, const std::function<void(store::Writer&)>& body) {
  return writeCheckedWithRetries(database, [&body](store::Writer& writer) {
    body(writer);
    return ok();
  });
}

}  // namespace varlune::app
