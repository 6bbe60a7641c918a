#include "engine/app/ConflictCopies.hpp"

#include "engine/app/AppServices.hpp"

namespace varlune::app {

Result<std::string> keepConflictCopy(DataServices& data, const store::Json& localScript) {
  const std::string scriptId = localScript.value("id", std::string());
  if (scriptId.empty()) return Result<std::string>::failure("The conflicting script has no id");
  auto version = data.versions.createSnapshot(scriptId, std::string(kConflictCopyTitle), std::nullopt);
  if (!version) return Result<std::string>::failure(version.error());
  return version.value().value("id", std::string());
}

}  // namespace varlune::app
