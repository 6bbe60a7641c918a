/*
 * Builds comment ids by laying two 64-bit random draws out as a UUID.
 */
#include "engine/interchange/ScriptNote.hpp"

#include <cstdint>
#include <cstdio>
#include <random>

namespace varlune::interchange {

std::string newCommentId() {
  // Seeded once per thread, on its first call, so concurrent callers share no generator state.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t high = generator();
  const std::uint64_t low = generator();
  // Version 4, variant 10xx.
  const unsigned a = static_cast<unsigned>(high >> 32);
  const unsigned b = static_cast<unsigned>((high >> 16) & 0xffffu);
  const unsigned c = static_cast<unsigned>((high & 0x0fffu) | 0x4000u);
  // Keeping 14 bits and setting the top one gives 8000 to bfff.
  const unsigned d = static_cast<unsigned>(((low >> 48) & 0x3fffu) | 0x8000u);
  const unsigned long long e = low & 0xffffffffffffull;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "comment-%08x-%04x-%04x-%04x-%012llx", a, b, c, d, e);
  return buffer;
}

}  // namespace varlune::interchange
