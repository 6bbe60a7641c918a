// Any bytes as a Fountain file: reading never fails, and what was read survives the stored form and a Fountain and
// Final Draft round trip.
#include "engine/fuzz/RoundTrip.hpp"
#include "engine/interchange/fountain/FountainReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlune;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const document::Document document = interchange::fountain::readFountain(text);
  fuzz::checkStoredForm(document);
  fuzz::checkFountainRoundTrip(document, {}, true);
  fuzz::checkFdxRoundTrip(document, {}, false);
  return 0;
}
