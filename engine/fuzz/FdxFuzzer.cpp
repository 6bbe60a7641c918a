// Any bytes as a Final Draft file: reading succeeds or refuses with a message, and what was read survives the stored
// form and a Final Draft and Fountain round trip.
#include "engine/fuzz/FuzzCheck.hpp"
#include "engine/fuzz/RoundTrip.hpp"
#include "engine/interchange/fdx/FdxReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlune;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = interchange::fdx::readFdx(text);
  if (const auto* error = std::get_if<interchange::fdx::FdxError>(&read)) {
    fuzz::require(!error->message.empty(), "a refusal says why");
    return 0;
  }
  const document::Document& document = std::get<interchange::fdx::FdxImport>(read).document;
  fuzz::require(!document.blocks.empty(), "an accepted file has content");
  fuzz::checkStoredForm(document);
  // Not strict: the format maps a subheading to "General", which reads back as action.
  fuzz::checkFdxRoundTrip(document, {}, false);
  fuzz::checkFountainRoundTrip(document, {}, false);
  return 0;
}
