// Record identifiers. Most records are keyed by a kind prefix and the first 12 characters of a UUID: a random one
// (projects, scripts, the anonymous user) or a name-based one, so that the same name in the same scope always gives
// the same id (scenes, characters, locations, ... derived from a script again and again keep their ids).
#pragma once

#include <string>
#include <string_view>

namespace varlune {

// A random (version 4) UUID in lower-case canonical form, 36 characters.
std::string randomUuid();

// The name-based SHA-1 (version 5) UUID of name in the namespace given as a canonical UUID text; lower case.
// Throws std::invalid_argument if the namespace text is not a UUID (a bug: namespaces are constants).
std::string nameBasedUuid(std::string_view namespaceUuid, std::string_view name);

// prefix + "-" + the first 12 characters of a UUID. With random set the UUID is random; otherwise it is the
// name-based UUID of "scope:name" (or of the name alone when scope is empty) in ENTITY_NAMESPACE, with the name
// trimmed of surrounding white space.
std::string generateId(std::string_view prefix, std::string_view name, std::string_view scope, bool random);

// Shorthand for the random form: generateId(prefix, "", "", true).
inline std::string generateRandomId(std::string_view prefix) { return generateId(prefix, {}, {}, true); }

// n random characters from 0-9a-z.
std::string randomBase36(std::size_t n);

}  // namespace varlune
