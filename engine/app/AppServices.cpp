/*
 * Owns the application's services and ties them together. The account side and the assistant are
 * built at once, while the change queue, data services, cleanup and sync engine wait for the first
 * data() call that gets a database. Callbacks handed to the account call data() or test sync_ when
 * they run, which bridges the two lifetimes. close() takes the services down, dependants before
 * what they use.
 */
#include "engine/app/AppServices.hpp"

#include "engine/app/AiScripts.hpp"
#include "engine/app/AnonymousHandOver.hpp"
#include "engine/app/ConflictCopies.hpp"
#include "engine/common/Log.hpp"

namespace varlune::app {

AppServices::AppServices(std::filesystem::path dataFolder, Scheduler& scheduler, EventSink& events)
    : scheduler_(scheduler),
      events_(events),
      calculator_(scheduler),
      local_(std::move(dataFolder), scheduler),
      file_(local_.file()),
      account_(std::make_unique<AccountServices>(
          local_.file().parent_path(), scheduler, events,
          [this]() -> Result<store::KeyValueStore*> {
            // Opens the database on demand. It must not run while account_ is still being
            // constructed, because data() goes on to startSync, which dereferences account_.
            auto data = this->data();
            if (!data) return Result<store::KeyValueStore*>::failure(data.error());
            return &data.value()->store.values;
          },
          [this]() -> Result<std::string> {
            auto data = this->data();
            if (!data) return Result<std::string>::failure(data.error());
            return data.value()->workspace.anonymousUserId();
          })),
      background_(std::make_unique<WorkerThread>()) {
  wireAccount();
  AccountServices& account = *account_;
  llmProxy_ = std::make_unique<ai::LlmProxyClient>(
      account.settings, account.http, [&account](ai::LlmProxyClient::TokenDone done) {
        account.auth.accessToken([done = std::move(done)](account::TokenOutcome outcome) {
          done(outcome.ok ? std::optional<std::string>(outcome.accessToken) : std::nullopt);
        });
      });
  // Both conditions are callbacks, so the switch and the sign-in are read when the guard is asked,
  // and a later change counts without rebuilding the assistant.
  assistant_ = std::make_unique<ai::SceneAssistant>(
      *llmProxy_, ai::SceneAssistant::Guard{[this] { return assistantEnabled(*this); },
                                            [&account] { return account.auth.isAuthenticated(); }});
}

AppServices::~AppServices() { close(); }

// What the account sets off elsewhere: the hand-over of the anonymous writer's projects at a sign-in, and the sync
// engine's start and connection changes (the sync engine lives over the open database: these reach it once it exists).
void AppServices::wireAccount() {
  account::AuthService& auth = account_->auth;
  auth.setAccountArrived([this](const std::string& anonymousId, const std::string& accountId) {
    auto data = this->data();
    // data() has succeeded by the time the hand-over is called, and it creates queue_ along with
    // data_, so the queue pointer is set here.
    Result<int> moved = data ? handOverAnonymousProjects(*data.value(), queue_.get(), scheduler_.nowMs(), anonymousId,
                                                         accountId)
                             : Result<int>::failure(data.error());
    if (!moved) log::error("[DB Service]", "Error transferring data ownership:", moved.error());
  });
  auth.setSessionSettled([this](const account::AppUser& user, bool atStartUp, bool confirmed) {
    // data() is called for its effect too: it opens the database and starts sync_ if that has not
    // happened yet. A connection change, below, only reaches an engine that already exists.
    if (!data() || !sync_) return;
    sync_->onSessionSettled(user.id, atStartUp, confirmed);
  });
  account_->health.onChange([this](account::ConnectionState state) {
    if (sync_) sync_->onConnectionChanged(state);
  });
}

void AppServices::close() {
  // Reverse order of building; the worker first, so that no job runs against a service that is gone.
  background_.reset();
  assistant_.reset();
  llmProxy_.reset();
  // Built over both the account's services and the queue, so it goes before either.
  sync_.reset();
  account_.reset();
  cleanup_.reset();
  data_.reset();
  queue_.reset();  // flushes what is pending
  local_.close();
}

Result<DataServices*> AppServices::data() {
  if (data_) return data_.get();
  auto database = local_.getLocalDatabase();
  if (!database) return Result<DataServices*>::failure(database.error());
  store::Database& db = *database.value();
  // This first writer lookup knows only the anonymous id; startSync replaces it with one that
  // prefers the signed-in account.
  queue_ = std::make_unique<sync::ChangeQueue>(db, scheduler_, [&db]() -> std::optional<std::string> {
    auto value = db.getValue(store::KeyValueStore::kAnonymousUserIdKey);
    if (!value) return std::nullopt;
    return value.value();
  });
  data_ = std::make_unique<DataServices>(db, *queue_, scheduler_, events_);
  cleanup_ = std::make_unique<store::CleanupPass>(db, scheduler_);
  cleanup_->start();
  // Comes after data_ is set: the engine's callbacks dereference it, and a nested data() call then
  // returns at its first line instead of building everything twice.
  startSync(db);
  return data_.get();
}

void AppServices::startSync(store::Database& db) {
  AccountServices& account = *account_;
  sync_ = std::make_unique<sync::SyncEngine>(sync::SyncEngine::Dependencies{
      db, *queue_, scheduler_, events_, account.http, account.settings, account.auth, account.health,
      [this](const store::Json& localScript) { return keepConflictCopy(*data_, localScript); },
      [this](const std::vector<std::string>& scriptIds) { data_->replacedScripts.noteReplaced(scriptIds); },
      [this](const store::Json& localNote) { return keepNoteConflictCopy(*data_, localNote); },
      [this](const store::Json& localScript) { return keepReplacedText(*data_, localScript); }});
  // Each change item carries who wrote it: the account when one is signed in, else the anonymous writer.
  queue_->setWriterId([&account, &db]() -> std::optional<std::string> {
    if (account.auth.isAuthenticated() && account.auth.currentUser()) return account.auth.currentUser()->id;
    auto anonymous = db.getValue(store::KeyValueStore::kAnonymousUserIdKey);
    if (!anonymous) return std::nullopt;
    return anonymous.value();
  });
  // Started last, so that the writer id lookup is in place before the engine runs.
  sync_->start();
}

}  // namespace varlune::app
