// When the server's copy of a script or note wins over local changes, the local text is not thrown away: a script's is
// kept as a version, titled so the writer finds it, a note's as a marked copy of the note, before the server's copy
// replaces it. A pull that replaces a script's text keeps the text it replaces as a version too.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Collections.hpp"

#include <string>

namespace varlune::app {

struct DataServices;

inline constexpr const char* kConflictCopyTitle = "Conflict copy";
inline constexpr const char* kReplacedBySyncTitle = "Before sync";

// Keeps the script's local text as a version; answers the version's id.
Result<std::string> keepConflictCopy(DataServices& data, const store::Json& localScript);
// Keeps a note's local text as a new note beside it (on the same mark), its text marked as the conflict copy;
// answers the copy's id.
Result<std::string> keepNoteConflictCopy(DataServices& data, const store::Json& localNote);
// Before a pull replaces a script's stored text: keeps that text as an automatic version, unless the script's
// newest version already holds it.
Status keepReplacedText(DataServices& data, const store::Json& localScript);

}  // namespace varlune::app
