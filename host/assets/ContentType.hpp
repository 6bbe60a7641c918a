// The content type an asset is served with: sniffed from its first bytes when they name a known binary format
// (images, fonts, media, archives), otherwise taken from the path's extension by a short fixed list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varlune::host {

// The type the bytes announce by their signature, or nothing.
std::optional<std::string_view> sniffContentType(std::string_view bytes);
// The type for the extension alone.
std::string_view contentTypeForExtension(std::string_view path);
// Sniffing first (never for ".svg", and a plain-text result does not count), then the extension.
std::string contentTypeOf(std::string_view path, std::string_view bytes);

}  // namespace varlune::host
