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
  const interchange::fountain::FountainImport read = interchange::fountain::readFountainScript(text);
  fuzz::checkStoredForm(read.document);
  fuzz::checkFountainRoundTrip(read.document, read.titlePage.value_or(interchange::TitlePage{}), true);
  fuzz::checkFdxRoundTrip(read.document, {}, false);
  return 0;
}
