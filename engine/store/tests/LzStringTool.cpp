// Compresses and decompresses texts for the cross-check against the reference lz-string package
// (testdata/lz-string-fixtures/crosscheck.mjs). Reads {"compress": [texts], "decompress": [texts]} as JSON on
// standard input and writes {"compressed": [...], "decompressed": [text or null, ...]}.
#include "engine/store/LzString.hpp"
#include "engine/common/Text.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>

int main() {
  using varlune::text::toUtf16;
  using varlune::text::toUtf8;
  namespace lz = varlune::store::lz;
  const std::string input(std::istreambuf_iterator<char>(std::cin), {});
  const auto request = nlohmann::json::parse(input);
  nlohmann::json answer{{"compressed", nlohmann::json::array()}, {"decompressed", nlohmann::json::array()}};
  for (const auto& text : request.value("compress", nlohmann::json::array())) {
    answer["compressed"].push_back(toUtf8(lz::compressToUtf16(toUtf16(text.get<std::string>()))));
  }
  for (const auto& text : request.value("decompress", nlohmann::json::array())) {
    const auto decoded = lz::decompressFromUtf16(toUtf16(text.get<std::string>()));
    answer["decompressed"].push_back(decoded ? nlohmann::json(toUtf8(*decoded)) : nlohmann::json(nullptr));
  }
  std::cout << answer.dump() << "\n";
  return 0;
}
