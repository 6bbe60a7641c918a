// The automatic versioning tracker: decides, from the saves of the active script, when to keep a version (a large
// edit, a pause after a meaningful change, a stale last version, the first opening of a UTC day, a switch of script).
// Its timers (the quiet period and the short delay before a decided version is made) are loop timers on the engine's
// scheduler, so they outlive any page of the interface and tests drive them with a manual clock.
//
// Invariants:
//  1. A change is always measured against the last version, not the previous save, so small edits add up.
//  2. One decided version waits at a time; a newer decision replaces it and its title.
//  3. A version that could not be made leaves the last-version values as they were: the next save tries again.
//  4. Everything runs on the loop: a version is made whole before the next decision is taken, so two automatic
//     versions never overlap.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace varlune::app::versions {

using Json = nlohmann::ordered_json;

// What the tracker learns about a script when it starts to follow it.
struct TrackingStart {
  std::optional<std::int64_t> lastVersionAt;  // nothing: the script has no version
  std::int64_t lastVersionWords = 0;
  std::int64_t contentWords = 0;
  bool hasContent = false;
  bool hasVersionToday = false;  // one of its versions was made on today's UTC date
};

class AutoVersioning {
 public:
  // Makes an automatic version of the tracked script's stored text with the title; answers its summary (with
  // createdAt and wordCount).
  using MakeVersion = std::function<Result<Json>(const std::string& scriptId, const std::string& title)>;

  AutoVersioning(Scheduler& scheduler, MakeVersion makeVersion);
  ~AutoVersioning();
  AutoVersioning(const AutoVersioning&) = delete;
  AutoVersioning& operator=(const AutoVersioning&) = delete;

  // Starts following a script (activation); runs the first-of-day check when the UTC date changed since the last
  // start.
  void start(const std::string& scriptId, const TrackingStart& facts);
  // Before another script is followed: keeps an "Auto-save" version when the text moved far enough from the last
  // version, then stops the timers and drops a waiting version.
  void close();
  // After each durable save of a script's text; saves of any other script than the followed one are ignored.
  void onContentSaved(const std::string& scriptId, std::int64_t words);
  // The followed script has a new newest version not made here (a writer's snapshot, a restore): measure from it,
  // and forget waiting decisions.
  void measureFrom(const std::string& scriptId, std::int64_t versionAt, std::int64_t words);

  const std::optional<std::string>& tracked() const { return scriptId_; }

 private:
  void schedule(const std::string& title);
  void makeNow(const std::string& title);
  void onQuietPeriod();
  void stopTimers();

  Scheduler& scheduler_;
  MakeVersion makeVersion_;
  std::optional<std::string> scriptId_;
  std::optional<std::int64_t> lastVersionAt_;
  std::int64_t lastVersionWords_ = 0;
  std::int64_t lastEditAt_ = 0;
  std::int64_t lastContentWords_ = 0;
  std::string openedOn_;  // the UTC date of the last start, one value for all scripts
  Scheduler::TimerId quietTimer_ = 0;
  Scheduler::TimerId pendingTimer_ = 0;
  std::string pendingTitle_;
};

}  // namespace varlune::app::versions
