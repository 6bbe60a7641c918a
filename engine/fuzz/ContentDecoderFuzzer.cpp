// Any bytes as a compressed stored content (it arrives from the cloud and from backup files): decoding succeeds or
// refuses, never past its cap; and any text, compressed, decodes back to itself.
#include "engine/fuzz/FuzzCheck.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/TextUnits.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kRoundTripLimit = std::size_t{1} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlune;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // As stored text, the way the store reads it.
  const Result<std::string> decoded = store::decompressText(bytes);
  if (decoded) {
    fuzz::require(store::toUtf16(*decoded).size() <= store::lz::maxDecodedLength(), "decoding stops at its cap");
    // Texts of script size only: coding a text near the cap again would slow every run without covering more.
    if (decoded->size() <= kRoundTripLimit) {
      const Result<std::string> again = store::decompressText(store::compressText(*decoded));
      fuzz::require(again.success() && *again == *decoded, "a decoded text compresses and decodes to itself");
    }
  } else {
    fuzz::require(!decoded.error().empty(), "a refusal says why");
  }

  // As raw code units (two bytes each), which reach every code the decoder knows, including lone surrogates.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const Result<std::u16string> raw = store::lz::decompressFromUtf16(units);
  if (raw) fuzz::require(raw->size() <= store::lz::maxDecodedLength(), "decoding stops at its cap");
  const Result<std::u16string> back = store::lz::decompressFromUtf16(store::lz::compressToUtf16(units));
  fuzz::require(back.success() && *back == units, "any code units compress and decode to themselves");
  return 0;
}
