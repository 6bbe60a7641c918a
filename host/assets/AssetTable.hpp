// The interface's build output as the executable carries it: every file's path with its Brotli-compressed bytes,
// and for each page the CSP digests of its inline scripts. The asset packer (tools/asset-packer) generates the
// definition at build time; entries are sorted by path so a lookup is a binary search.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace varlune::host {

struct AssetEntry {
  std::string_view path;  // absolute within the origin: "/index.html", "/fonts/JetBrainsMono-Bold.ttf"
  const unsigned char* compressed;
  std::size_t compressedSize;
  // For pages: 'sha256-<Base64>' of each inline script's text, in document order.
  std::span<const std::string_view> scriptDigests;
};

struct AssetTable {
  std::span<const AssetEntry> entries;  // sorted by path

  const AssetEntry* find(std::string_view path) const;
  std::size_t compressedBytes() const;
};

}  // namespace varlune::host
