// JSON text the way JavaScript's JSON.stringify writes it, for writers whose output must match the editor's byte for
// byte: strings escape only '"', '\\' and the control characters (\b \f \n \r \t by name, the others as \u00xx in
// lower-case hex); everything else, '/' and non-ASCII included, is written as raw UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace varlune::document {

// Appends `text` as a quoted JSON string. A lone UTF-16 surrogate kept by the reader (three-byte WTF-8) is written as
// a lower-case "\udxxx" escape, as JSON.stringify writes it; other bytes that are not valid UTF-8 are written as
// U+FFFD, so that the output is always valid JSON text.
void appendJsonString(std::string& out, std::string_view text);
// Appends an integer in decimal.
void appendJsonInteger(std::string& out, long long value);

}  // namespace varlune::document
