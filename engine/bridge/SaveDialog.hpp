// The save dialog of the window the engine runs in, when it has one. The desktop host installs its native dialog
// at start; `varlune-cli serve` installs none, and a page in a browser downloads instead. The dialog answers on any
// thread, exactly once: the chosen absolute path, or nothing when the writer cancelled.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace varlune::bridge {

struct SaveDialogRequest {
  std::string suggestedName;  // "Night Shift.pdf"
  std::string typeName;       // "PDF Document"
  std::string mediaType;      // "application/pdf"
};

using SaveDialogAnswer = std::function<void(std::optional<std::string> path)>;
using SaveDialog = std::function<void(const SaveDialogRequest& request, SaveDialogAnswer answer)>;

// Installs (or, with an empty function, removes) the process's save dialog.
void installSaveDialog(SaveDialog dialog);
// The installed dialog, or an empty function.
SaveDialog installedSaveDialog();

}  // namespace varlune::bridge
