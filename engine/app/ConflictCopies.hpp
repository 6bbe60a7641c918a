// When the server's copy of a script wins over local changes, the local text is not thrown away: it is kept as a
// version of the script, titled so the writer finds it, before the server's copy replaces it.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/Collections.hpp"

#include <string>

namespace varlune::app {

struct DataServices;

inline constexpr const char* kConflictCopyTitle = "Conflict copy";

// Keeps the script's local text as a version; answers the version's id.
Result<std::string> keepConflictCopy(DataServices& data, const store::Json& localScript);

}  // namespace varlune::app
