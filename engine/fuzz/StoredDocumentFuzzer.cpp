// Any bytes as a stored document (they arrive from the cloud, backups and the clipboard): reading succeeds or fails
// with a message, and a document that was read writes again to a text that reads back to it, and exports.
#include "engine/document/StoredDocument.hpp"
#include "engine/fuzz/FuzzCheck.hpp"
#include "engine/fuzz/RoundTrip.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlune;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Result<document::Document> document = document::readDocument(text);
  if (!document) {
    fuzz::require(!document.error().empty(), "a failure says why");
    return 0;
  }
  fuzz::checkStoredForm(*document);
  fuzz::checkFountainRoundTrip(*document, {}, false);
  fuzz::checkFdxRoundTrip(*document, {}, false);
  return 0;
}
