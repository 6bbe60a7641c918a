// Expands the references of XML character data ourselves, instead of leaving it to the parser: the parser writes a
// reference to character 0 ("&#0;") as a terminating null byte, and every text after it in that run would be lost.
#pragma once

#include <string>
#include <string_view>

namespace varlune::interchange::fdx {

// Expands the five predefined entities and decimal and hexadecimal character references. A reference to a
// character XML does not allow (0, most other control characters, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF) is
// dropped alone; an unknown entity or a malformed reference stays as written, as the parser leaves them.
std::string expandXmlEscapes(std::string_view raw);

}  // namespace varlune::interchange::fdx
