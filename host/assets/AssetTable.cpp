/*
 * Looks a file up by its exact path with a binary search and adds up the compressed sizes. Both
 * read the table's span in place and copy no entry.
 */
#include "host/assets/AssetTable.hpp"

#include <algorithm>

namespace varlune::host {

const AssetEntry* AssetTable::find(std::string_view path) const {
  auto found = std::lower_bound(entries.begin(), entries.end(), path,
                                [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  // The search yields the first path not below the key, so a miss can land on a neighbour and
  // equality must be checked. An entry without bytes counts as absent.
  if (found == entries.end() || found->path != path || found->compressed == nullptr) return nullptr;
  return &*found;
}

std::size_t AssetTable::compressedBytes() const {
  std::size_t total = 0;
  for (const auto& entry : entries) total += entry.compressedSize;
  return total;
}

}  // namespace varlune::host
