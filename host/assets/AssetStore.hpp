// Serves the interface from the table the executable carries. A path is looked up with the fallbacks a static
// single-page application needs ("/auth/callback" -> "/auth/callback.html", any unknown path -> the application
// page), decompressed on each request (memory holds only the compressed table), typed, and, for a page,
// accompanied by its Content-Security-Policy.
#pragma once

#include "engine/common/Result.hpp"
#include "host/assets/AssetTable.hpp"
#include "host/assets/SecurityPolicy.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace varlune::host {

struct Asset {
  std::string path;  // the entry served, e.g. "/index.html" for "/"
  std::string bytes;
  std::string contentType;
  std::optional<std::string> contentSecurityPolicy;  // pages only
};

class AssetStore {
 public:
  AssetStore(const AssetTable& table, SecurityPolicy policy) : table_(table), policy_(std::move(policy)) {}

  // Fails with "Asset `{path}` not found" when not even the application page is there.
  Result<Asset> getAsset(std::string_view path) const;

  const AssetTable& table() const { return table_; }

 private:
  const AssetTable& table_;
  SecurityPolicy policy_;
};

// Decodes %XX sequences; a malformed one is kept as it stands.
std::string percentDecode(std::string_view text);

}  // namespace varlune::host
