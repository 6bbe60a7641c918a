// Import, export and page estimate over the bridge: Fountain and Final Draft texts in, stored documents out; stored
// documents out as Fountain, Final Draft or PDF (bytes in base64); the on-screen page starts for the editor's page
// separators. Every import and export answers with `success` and, on failure, `error` (the PDF export also with
// `saved`), never with a bridge error, so that the interface shows the message as it stands.
#pragma once

#include "engine/bridge/MethodTable.hpp"
#include "engine/common/Scheduler.hpp"

#include <functional>

namespace varlune::bridge {

// Runs a slow job (a PDF export) away from the loop; the job posts its answer back to the loop itself. The engine's
// runner is the composition root's worker thread (AppServices::background).
using BackgroundRunner = std::function<void(std::function<void()> job)>;

// Registers `interchange.importFountain`, `interchange.importFdx`, `interchange.exportFountain`,
// `interchange.exportFdx`, `interchange.exportPdf` and `interchange.paginate`.
void registerInterchangeMethods(MethodTable& table, Scheduler& loop, BackgroundRunner background);

}  // namespace varlune::bridge
