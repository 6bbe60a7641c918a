// Any bytes as a title-page file (the command line's --title-page, or a record from the cloud): reading succeeds or
// fails with a message; a page that was read survives its JSON form and is written safely into each export.
#include "engine/document/NodeFactory.hpp"
#include "engine/fuzz/FuzzCheck.hpp"
#include "engine/fuzz/RoundTrip.hpp"
#include "engine/interchange/TitlePage.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlune;
  const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;
  const Result<interchange::TitlePage> page = interchange::titlePageFromJson(value);
  if (!page) {
    fuzz::require(!page.error().empty(), "a failure says why");
    return 0;
  }
  const nlohmann::json written = interchange::titlePageToJson(*page);
  const Result<interchange::TitlePage> again = interchange::titlePageFromJson(written);
  fuzz::require(again.success() && *again == *page, "a title page reads back from its JSON form");

  document::Document script;
  script.blocks.push_back(document::makeScriptParagraph(document::element::ACTION, "Rain."));
  fuzz::checkFdxRoundTrip(script, *page, false);
  fuzz::checkFountainRoundTrip(script, *page, false);
  return 0;
}
