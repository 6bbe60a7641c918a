/*
 * Decides the content type of an asset from its bytes and its path. The leading bytes are compared
 * with fixed signatures first, then with container formats whose type follows a size field; if
 * neither matches, the last path segment's extension is looked up in a short list. Paths ending in
 * ".svg" skip the byte check. The functions share only constant tables, and the views they return
 * point at string literals, so they outlive the arguments.
 */
#include "host/assets/ContentType.hpp"

#include <array>

namespace varlune::host {
namespace {

bool startsWith(std::string_view bytes, std::string_view signature, std::size_t offset = 0) {
  // The length test comes first because substr throws when the offset lies past the end. Six bytes
  // tested for "WEBP" at offset 8 stop at 6 >= 12.
  return bytes.size() >= offset + signature.size() && bytes.substr(offset, signature.size()) == signature;
}

using namespace std::string_view_literals;

struct Signature {
  std::string_view magic;
  std::size_t offset;
  std::string_view type;
};

// Signatures of the binary formats an interface build may hold. Text formats (HTML, JSON, scripts) are left to
// the extension on purpose: guessing them from content is what makes sniffing unsafe.
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n"sv, 0, "image/png"},
    Signature{"\xff\xd8\xff"sv, 0, "image/jpeg"},
    Signature{"GIF87a"sv, 0, "image/gif"},
    Signature{"GIF89a"sv, 0, "image/gif"},
    Signature{"BM"sv, 0, "image/bmp"},
    Signature{"\x00\x01\x00\x00\x00"sv, 0, "application/font-sfnt"},
    Signature{"OTTO\x00"sv, 0, "application/font-sfnt"},
    Signature{"wOFF"sv, 0, "application/font-woff"},
    Signature{"wOF2"sv, 0, "application/font-woff"},
    Signature{"%PDF"sv, 0, "application/pdf"},
    Signature{"\x00" "asm"sv, 0, "application/wasm"},
    Signature{"PK\x03\x04"sv, 0, "application/zip"},
    Signature{"\x1f\x8b\x08"sv, 0, "application/gzip"},
    Signature{"\x1a\x45\xdf\xa3"sv, 0, "video/webm"},
    Signature{"OggS"sv, 0, "audio/ogg"},
    Signature{"ID3"sv, 0, "audio/mpeg"},
    Signature{"fLaC"sv, 0, "audio/x-flac"},
};

std::string_view extensionOf(std::string_view path) {
  // Only the last segment is searched, so a dot in a folder name does not count: "/a.b/c" has no
  // extension, "/a/b.mjs" gives "mjs". A name ending in a dot also gives an empty result.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1);
}

}  // namespace

std::optional<std::string_view> sniffContentType(std::string_view bytes) {
  for (const auto& signature : kSignatures) {
    if (startsWith(bytes, signature.magic, signature.offset)) return signature.type;
  }
  // Containers whose type sits past a size field.
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return "image/webp";
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8)) return "audio/x-wav";
  // Here the first four bytes are a box size, "ftyp" follows at 4 and the brand at 8. A brand
  // other than the two tested is reported as MP4 video.
  if (startsWith(bytes, "ftyp", 4)) {
    if (startsWith(bytes, "avif", 8)) return "image/avif";
    if (startsWith(bytes, "M4A ", 8)) return "audio/m4a";
    return "video/mp4";
  }
  return std::nullopt;
}

std::string_view contentTypeForExtension(std::string_view path) {
  const std::string_view extension = extensionOf(path);
  // No extension and an unlisted extension end differently: "/LICENSE" becomes a byte stream,
  // while "/manifest.webmanifest" reaches the text/html at the end.
  if (extension.empty()) return "application/octet-stream";
  struct Mapping {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array kTypes{
      Mapping{"bin", "application/octet-stream"}, Mapping{"css", "text/css"},
      Mapping{"less", "text/css"},                Mapping{"sass", "text/css"},
      Mapping{"styl", "text/css"},                Mapping{"csv", "text/csv"},
      Mapping{"html", "text/html"},               Mapping{"ico", "image/vnd.microsoft.icon"},
      Mapping{"js", "text/javascript"},           Mapping{"mjs", "text/javascript"},
      Mapping{"json", "application/json"},        Mapping{"jsonld", "application/ld+json"},
      Mapping{"mp4", "video/mp4"},                Mapping{"rtf", "application/rtf"},
      Mapping{"svg", "image/svg+xml"},            Mapping{"txt", "text/plain"},
  };
  for (const auto& mapping : kTypes) {
    // The whole extension must match, including letter case.
    if (mapping.extension == extension) return mapping.type;
  }
  return "text/html";
}

std::string contentTypeOf(std::string_view path, std::string_view bytes) {
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniffContentType(bytes); sniffed && *sniffed != "text/plain") return std::string(*sniffed);
  }
  return std::string(contentTypeForExtension(path));
}

}  // namespace varlune::host
