/*
 * Turns a requested path into table keys, tries them in order, and returns the first entry that
 * decompresses, together with its content type. An HTML page also gets fresh style nonces written
 * into its bytes, and the same nonces go into its policy header, so bytes and header belong
 * together for one response. Nothing decompressed is kept between requests.
 */
#include "host/assets/AssetStore.hpp"
#include "engine/common/Encoding.hpp"

#include "engine/common/Log.hpp"
#include "host/assets/ContentType.hpp"

#include <brotli/decode.h>

#include <array>

namespace varlune::host {
namespace {

// A corrupt entry yields nothing and is then treated as missing.
std::optional<std::string> decompress(const AssetEntry& entry) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return std::nullopt;
  std::string output;
  std::size_t availableIn = entry.compressedSize;
  const uint8_t* nextIn = entry.compressed;
  std::array<uint8_t, 65536> buffer;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass refills the same 64 KiB buffer. Truncated data ends the loop as well, because the
  // decoder then asks for more input instead of output.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t availableOut = buffer.size();
    uint8_t* nextOut = buffer.data();
    result = BrotliDecoderDecompressStream(decoder, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    output.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - availableOut);
  }
  BrotliDecoderDestroyInstance(decoder);
  // Bytes left over after a complete stream also count as corruption.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || availableIn != 0) return std::nullopt;
  return output;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%41" gives 4 * 16 + 1 = 65, "A". Decoded text is not scanned again, so "%2541" becomes
    // "%41".
    if (text[i] == '%' && i + 2 < text.size() && encoding::hexValue(text[i + 1]) >= 0 && encoding::hexValue(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(encoding::hexValue(text[i + 1]) * 16 + encoding::hexValue(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

Result<Asset> AssetStore::getAsset(std::string_view requested) const {
  std::string_view trimmed = requested;
  // Trimming precedes decoding, so an encoded "%2F" at the end stays in the path.
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string path = percentDecode(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html", "index.html"};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string key = "/" + candidates[i];
    const AssetEntry* entry = table_.find(key);
    std::optional<std::string> bytes;
    if (entry != nullptr) bytes = decompress(*entry);
    if (!bytes) {
      if (entry != nullptr) log::error("[Assets]", "Asset `" + key + "` is corrupt; treating it as missing");
      if (i + 1 < candidates.size()) {
        log::debug("[Assets]", "Asset `" + key + "` not found; fallback to " + candidates[i + 1]);
      }
      // A corrupt entry moves on to the next candidate just like an absent one.
      continue;
    }
    Asset asset;
    asset.path = key;
    asset.contentType = contentTypeOf(key, *bytes);
    if (key.ends_with(".html")) {
      // This edits the bytes in place, so it must run before they are moved into the asset.
      const std::vector<std::string> nonces = fillStyleNonces(*bytes);
      asset.contentSecurityPolicy = policy_.headerFor(entry->scriptDigests, nonces);
    }
    asset.bytes = std::move(*bytes);
    return asset;
  }
  const std::string message = "Asset `" + std::string(requested) + "` not found";
  log::error("[Assets]", message);
  return Result<Asset>::failure(message);
}

}  // namespace varlune::host
