// What a harness does when a property that must hold does not: print what broke and abort, so libFuzzer keeps the
// input as a crash and a regression run fails.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace varlune::fuzz {

inline void require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Two texts that must be equal; when they are not, shows where they part, so a finding can be read at once.
inline void requireEqual(std::string_view first, std::string_view second, std::string_view what) {
  if (first == second) return;
  std::size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  const std::size_t from = at > 80 ? at - 80 : 0;
  std::fprintf(stderr, "texts part at byte %zu\n--- first:\n%.*s\n--- second:\n%.*s\n---\n", at,
               static_cast<int>(std::min<std::size_t>(first.size() - from, 240)), first.data() + from,
               static_cast<int>(std::min<std::size_t>(second.size() - from, 240)), second.data() + from);
  require(false, what);
}

}  // namespace varlune::fuzz
