// The compressed text form of stored contents: an LZW-family coder with a growing code width whose output is packed
// 15 bits to a UTF-16 code unit (each unit offset by 32) and closed by a space. Stored contents travel through the
// cloud and backup files to other clients, so the format must match theirs unit for unit: the coder works on UTF-16
// code units exactly like a script engine's strings, and tests check it against the reference implementation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varlune::store::lz {

// Compresses UTF-16 code units into the text form (never fails).
std::u16string compressToUtf16(std::u16string_view input);

// Decodes the text form. An empty input gives nothing; input that ends before the end code gives the empty text;
// a code beyond the dictionary gives nothing.
std::optional<std::u16string> decompressFromUtf16(std::u16string_view compressed);

}  // namespace varlune::store::lz
