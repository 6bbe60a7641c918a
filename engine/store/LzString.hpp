// The compressed text form of stored contents: an LZW-family coder with a growing code width whose output is packed
// 15 bits to a UTF-16 code unit (each unit offset by 32) and closed by a space. Stored contents travel through the
// cloud and backup files to other clients, so the format must match theirs unit for unit: the coder works on UTF-16
// code units exactly like a script engine's strings, and tests check it against the reference implementation.
#pragma once

#include "engine/common/Result.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace varlune::store::lz {

// Compresses UTF-16 code units into the text form (never fails).
std::u16string compressToUtf16(std::u16string_view input);

// The most code units a decoded text may have (CONTENT_MAX_DECODED_UNITS): far above the longest real script, far
// below what a hostile input could make the decoder expand to (each code may repeat the whole entry before it, so
// the output can grow with the square of the input).
std::size_t maxDecodedLength();

// Decodes the text form. An empty input fails; input that ends before the end code gives the empty text; a code
// beyond the dictionary fails; so does a text that would grow past maxLength code units, before its memory is taken.
Result<std::u16string> decompressFromUtf16(std::u16string_view compressed, std::size_t maxLength = maxDecodedLength());

}  // namespace varlune::store::lz
