// The composition root of the engine: builds its services in dependency order and owns them for the life of the
// engine. First the services that need nothing (the entity calculator), then, once the local database opens (on
// first use; a failed opening is answered and tried afresh on the next call), the change queue over it, the record
// services, the cleanup pass, and the application services above them (save road, activation, project tree,
// workspace, version history), and the account services (identity, the cloud client, the connection state), the
// sync engine and the worker thread for slow jobs. Every link between services is made here (the save road to the
// version history, the account to the hand-over and to sync, the connection to sync): no service holds a reference
// to this root. The bridge's areas only translate calls into these services.
#pragma once

#include "engine/ai/LlmProxyClient.hpp"
#include "engine/ai/SceneAssistant.hpp"
#include "engine/analysis/entities/EntityCalculator.hpp"
#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/app/AccountServices.hpp"
#include "engine/app/DataServices.hpp"
#include "engine/app/ProjectTree.hpp"
#include "engine/app/ReplacedScripts.hpp"
#include "engine/app/ScriptActivation.hpp"
#include "engine/app/ScriptEdits.hpp"
#include "engine/app/ScriptRecovery.hpp"
#include "engine/app/ScriptSaveRoad.hpp"
#include "engine/app/Workspace.hpp"
#include "engine/app/versions/VersionHistory.hpp"
#include "engine/common/EventSink.hpp"
#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"
#include "engine/common/WorkerThread.hpp"
#include "engine/store/CleanupPass.hpp"
#include "engine/store/LocalDatabase.hpp"
#include "engine/store/StoreServices.hpp"
#include "engine/store/backup/BackupService.hpp"
#include "engine/sync/ChangeQueue.hpp"
#include "engine/sync/SyncEngine.hpp"

#include <filesystem>
#include <memory>

namespace varlune::app {


class AppServices {
 public:
  AppServices(std::filesystem::path dataFolder, Scheduler& scheduler, EventSink& events);
  ~AppServices();  // writes the pending queue batch, then closes the database
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // Opens the database on first use and builds the services over it.
  Result<DataServices*> data();
  // The change queue, once the database is open (the sync engine attaches its push requests here).
  sync::ChangeQueue* changeQueue() { return queue_.get(); }
  analysis::EntityCalculator& entityCalculator() { return calculator_; }
  // The account, the cloud client and the connection state; built with the engine, idle until first used.
  AccountServices& account() { return *account_; }
  // The sync engine, once the database is open.
  sync::SyncEngine* syncEngine() { return sync_.get(); }
  // The AI assistant: the llm-proxy client over the account's transport and session, and the guard of its actions.
  ai::SceneAssistant& assistant() { return *assistant_; }
  const std::filesystem::path& databaseFile() const { return file_; }
  Scheduler& scheduler() { return scheduler_; }
  EventSink& events() { return events_; }
  // The folded text of each script, kept between searches.
  analysis::FoldedTextCache& searchTexts() { return searchTexts_; }
  // The worker thread for slow blocking work (exports); jobs post their answers back to the loop.
  WorkerThread& background() { return *background_; }
  void close();

 private:
  void wireAccount();
  void startSync(store::Database& db);

  Scheduler& scheduler_;
  EventSink& events_;
  analysis::EntityCalculator calculator_;
  analysis::FoldedTextCache searchTexts_{analysis::kFoldedTextBytes};
  store::LocalDatabase local_;
  std::filesystem::path file_;
  std::unique_ptr<sync::ChangeQueue> queue_;
  std::unique_ptr<DataServices> data_;
  std::unique_ptr<store::CleanupPass> cleanup_;
  // Built last and stopped first: it reads the key-value store through data().
  std::unique_ptr<AccountServices> account_;
  // Built with the data services, stopped before the account it pushes for.
  std::unique_ptr<sync::SyncEngine> sync_;
  // Built after the account it sends for, stopped before it.
  std::unique_ptr<ai::LlmProxyClient> llmProxy_;
  std::unique_ptr<ai::SceneAssistant> assistant_;
  std::unique_ptr<WorkerThread> background_;
};

}  // namespace varlune::app
