/*
 * Turns the saves of one followed script into automatic versions. start sets the base to measure
 * from, each save compares its word count with that base, and the result is nothing, a quiet timer
 * or a short pending timer; when the pending one fires, makeNow calls the supplied function and
 * moves the base to the version it made. The first-of-day check and close skip the timers and call
 * makeNow directly.
 */
#include "engine/app/versions/AutoVersioning.hpp"

#include "engine/app/versions/VersionThinning.hpp"
#include "engine/app/versions/VersionTitles.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace varlune::app::versions {
namespace {

constexpr const char* kPrefix = "[Version Service]";

}  // namespace

AutoVersioning::AutoVersioning(Scheduler& scheduler, MakeVersion makeVersion)
    : scheduler_(scheduler), makeVersion_(std::move(makeVersion)) {}

// The timer callbacks capture this, so none may stay scheduled once the object is gone.
AutoVersioning::~AutoVersioning() { stopTimers(); }

void AutoVersioning::stopTimers() {
  if (quietTimer_ != 0) scheduler_.cancel(quietTimer_);
  if (pendingTimer_ != 0) scheduler_.cancel(pendingTimer_);
  quietTimer_ = 0;
  pendingTimer_ = 0;
}

void AutoVersioning::start(const std::string& scriptId, const TrackingStart& facts) {
  stopTimers();
  scriptId_ = scriptId;
  lastEditAt_ = scheduler_.nowMs();
  lastVersionAt_ = facts.lastVersionAt;
  // Without a version the base is zero words, so the whole existing text counts as change: a
  // script of 300 words starts with a difference of 300.
  lastVersionWords_ = facts.lastVersionAt ? facts.lastVersionWords : 0;
  lastContentWords_ = facts.contentWords;
  log::info(kPrefix, "Auto-versioning initialized for script: " + scriptId);
  const std::string today = utcDate(scheduler_.nowMs());
  if (today == openedOn_) return;
  // Set before the conditions are looked at, so the first start of a UTC day uses up the check for
  // every script, even when no checkpoint was due.
  openedOn_ = today;
  if (facts.hasContent && facts.lastVersionAt && !facts.hasVersionToday) {
    log::info(kPrefix, "Creating first-of-day checkpoint");
    makeNow(kAutosaveTitle);
  }
}

void AutoVersioning::close() {
  if (scriptId_ && std::llabs(lastContentWords_ - lastVersionWords_) >= config::MEANINGFUL_CHANGE_WORD_DIFF) {
    log::info(kPrefix, "Creating version on script close");
    makeNow(kCloseTitle);
  }
  stopTimers();
}

void AutoVersioning::onContentSaved(const std::string& scriptId, std::int64_t words) {
  if (scriptId_ != scriptId) return;
  const std::int64_t now = scheduler_.nowMs();
  // The absolute value makes cuts count like additions: from a base of 500 words, both 450 and 550
  // give 50.
  const std::int64_t difference = std::llabs(words - lastVersionWords_);
  lastEditAt_ = now;
  lastContentWords_ = words;
  // Each save restarts the quiet period. A version already waiting in pendingTimer_ is left alone,
  // even if this save brings the text back near the base.
  if (quietTimer_ != 0) scheduler_.cancel(quietTimer_);
  quietTimer_ = 0;

  const bool meaningful = difference >= config::MEANINGFUL_CHANGE_WORD_DIFF;
  const bool stale = !lastVersionAt_ || now - *lastVersionAt_ >= config::STALE_VERSION_AGE_MS;
  if (difference >= config::BIG_CHANGE_WORD_DIFF) {
    log::info(kPrefix, fmt::format("Big change detected ({} words)", difference));
    schedule(kLargeEditTitle);
  } else if (stale && meaningful) {
    const std::int64_t age = lastVersionAt_ ? (now - *lastVersionAt_) / 1000 : now / 1000;
    log::info(kPrefix, fmt::format("Stale version detected ({}s old)", age));
    schedule(kAutosaveTitle);
  } else if (meaningful) {
    quietTimer_ = scheduler_.schedule(config::QUIET_PERIOD_MS, [this] {
      // The id is cleared first because this timer has fired and must not be cancelled later.
      quietTimer_ = 0;
      onQuietPeriod();
    });
  }
}

void AutoVersioning::onQuietPeriod() {
  if (scheduler_.nowMs() - lastEditAt_ < config::QUIET_PERIOD_MS) return;
  log::info(kPrefix, "Quiet period passed with meaningful change");
  schedule(kAutosaveTitle);
}

void AutoVersioning::measureFrom(const std::string& scriptId, std::int64_t versionAt, std::int64_t words) {
  if (scriptId_ != scriptId) return;
  stopTimers();
  lastVersionAt_ = versionAt;
  lastVersionWords_ = words;
  lastContentWords_ = words;
}

void AutoVersioning::schedule(const std::string& title) {
  if (pendingTimer_ != 0) scheduler_.cancel(pendingTimer_);
  pendingTitle_ = title;
  pendingTimer_ = scheduler_.schedule(config::AUTO_VERSION_DEBOUNCE_MS, [this] {
    pendingTimer_ = 0;
    makeNow(pendingTitle_);
  });
}

void AutoVersioning::makeNow(const std::string& title) {
  if (!scriptId_) return;
  auto made = makeVersion_(*scriptId_, title);
  if (!made) {
    log::error(kPrefix, "Error creating auto-version:", made.error());
    return;
  }
  lastVersionAt_ = made.value().value("createdAt", scheduler_.nowMs());
  lastVersionWords_ = made.value().value("wordCount", std::int64_t{0});
  log::info(kPrefix, "Created auto-version: " + title);
}

}  // namespace varlune::app::versions
