// Choosing the stored form of a document text: plain, or compressed when it is large enough and compression pays.
// All sizes are UTF-8 byte counts of the texts concerned (the compressed form is a text as well).
#pragma once

#include "engine/common/Result.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varlune::store {

struct CompressionStats {
  std::string compressed;  // the compressed text when compression was attempted, else empty
  std::size_t originalSize = 0;
  std::size_t compressedSize = 0;
  double compressionRatio = 1;  // compressedSize / originalSize; 1 when nothing was compressed
};

struct EncodedContent {
  std::string stored;  // the text to store
  bool isCompressed = false;
  CompressionStats stats;
};

struct DecodedContent {
  std::string text;
  std::size_t size = 0;  // bytes of text
};

// The compressed text form of a UTF-8 text, and back. decompressText fails, saying why, when the text cannot be
// decoded, when it decodes to the empty text, and when it would decode to more than the decoder's cap.
std::string compressText(std::string_view text);
Result<std::string> decompressText(std::string_view compressed);

// Texts of at most COMPRESSION_THRESHOLD bytes stay plain; larger ones are compressed, and the compressed form is
// kept only if it is below COMPRESSION_RATIO_THRESHOLD of the original size. Never fails.
EncodedContent compressIfBeneficial(std::string_view text);

// Decodes a stored compressed text. Empty input yields the empty text with size 0; a text that cannot be decoded
// (or decodes to nothing, or past the decoder's cap) yields nothing and is logged with the reason.
std::optional<DecodedContent> decompressContent(std::string_view stored);

}  // namespace varlune::store
