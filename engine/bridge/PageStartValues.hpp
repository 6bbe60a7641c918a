// What a page of the interface needs before its first paint: the appearance the writer chose and the interface's
// language, both kept in the local key-value store. The interface reads them over the bridge as well, but only once
// its script runs; the transports write them onto the page they serve, so that the first frame is already right.
#pragma once

#include "engine/bridge/Engine.hpp"
#include "engine/config/Configuration.hpp"

#include <chrono>
#include <string>

namespace varlune::bridge {

// A busy loop must not hold the page back longer than this; the page then starts from what it knows itself.
inline constexpr std::chrono::milliseconds kPageStartWait{config::PAGE_START_WAIT_MS};

struct PageStartValues {
  std::string theme;     // "light", "dark", "system", or empty when nothing valid is stored
  std::string language;  // a language code of two or three lower-case letters, or empty
};

// Reads both values through the engine's own key-value methods, waiting at most `wait` for the loop's answer (a busy
// loop must not hold the page back); whatever has not answered by then stays empty. Safe from any thread but the
// engine's loop.
PageStartValues readPageStartValues(Engine& engine, std::chrono::milliseconds wait = kPageStartWait);

}  // namespace varlune::bridge
