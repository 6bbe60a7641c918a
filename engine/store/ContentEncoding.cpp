/*
 * Turns document text into its stored form and back. Compression runs on UTF-16 units, so both
 * directions convert from UTF-8 first and return to UTF-8 at the end. compressIfBeneficial picks
 * the form and reports it in isCompressed, which has to be kept with the text, since the stored
 * text itself carries no mark of its form.
 */
#include "engine/store/ContentEncoding.hpp"

#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/TextUnits.hpp"

#include <fmt/format.h>

#include <exception>

namespace varlune::store {

std::string compressText(std::string_view text) { return toUtf8(lz::compressToUtf16(toUtf16(text))); }

Result<std::string> decompressText(std::string_view compressed) {
  auto decoded = lz::decompressFromUtf16(toUtf16(compressed));
  if (!decoded) return Result<std::string>::failure(decoded.error());
  // Empty output counts as damage, because empty texts are not stored in compressed form.
  if (decoded->empty()) return Result<std::string>::failure("Compressed content decodes to nothing");
  return toUtf8(*decoded);
}

EncodedContent compressIfBeneficial(std::string_view text) {
  EncodedContent out;
  out.stats.originalSize = text.size();
  if (text.size() <= static_cast<std::size_t>(config::COMPRESSION_THRESHOLD)) {
    out.stored = std::string(text);
    out.stats.compressedSize = text.size();
    return out;
  }
  out.stats.compressed = compressText(text);
  out.stats.compressedSize = out.stats.compressed.size();
  out.stats.compressionRatio =
      static_cast<double>(out.stats.compressedSize) / static_cast<double>(out.stats.originalSize);
  log::info("", fmt::format("Compressed content: {} bytes → {} bytes ({:.2f}%)", out.stats.originalSize,
                            out.stats.compressedSize, out.stats.compressionRatio * 100));
  // 1000 bytes packed into 400 give a ratio of 0.4. A ratio equal to the threshold stays plain.
  // The stats keep the compressed attempt even then, so compressedSize can differ from the size of
  // stored.
  if (out.stats.compressionRatio >= config::COMPRESSION_RATIO_THRESHOLD) {
    out.stored = std::string(text);
  } else {
    out.stored = out.stats.compressed;
    out.isCompressed = true;
  }
  return out;
}

std::optional<DecodedContent> decompressContent(std::string_view stored) {
  // Empty input is a valid result, distinct from the nullopt that signals failure.
  if (stored.empty()) return DecodedContent{};
  try {
    auto text = decompressText(stored);
    if (!text) {
      log::error("", "Failed to decompress content:", text.error());
      return std::nullopt;
    }
    DecodedContent out;
    out.size = text->size();
    out.text = std::move(*text);
    return out;
  } catch (const std::exception& error) {
    // Exceptions from decoding end here, so callers have one failure path to handle.
    log::error("", "Error decompressing content:", error.what());
    return std::nullopt;
  }
}

}  // namespace varlune::store
