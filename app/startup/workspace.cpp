/*
 * Builds the services around one open database, joins them to the account's sync when there is an
 * account, and starts and stops that sync. The constructor works from the bottom up, each service
 * taking references to ones made before it, and calls buildSync() last. With sync, applied remote
 * changes reach the open editors first and then the upkeep, while runner status goes to the cycle
 * trace. stopSync() has to finish before the workspace is destroyed, since the destructor only
 * detaches listeners and waits for nothing. CurrentWorkspace holds the instance in use and swaps
 * it whole.
 */
#include "startup/workspace.h"

#include <stdexcept>
#include <utility>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_importer.h"
#include "attachments/attachment_locations.h"
#include "editor/input/block_clipboard.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "log/app_folders.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "store/search_index/search_index_writer.h"
#include "search/search_pages.h"
#include "search/search_repository.h"
#include "search/search_source.h"
#include "account/account_services.h"
#include "startup/account_sync_controller.h"
#include "startup/remote_edits.h"
#include "startup/sync_cycle_trace.h"
#include "startup/synced_downloads.h"
#include "sync/blobs/blob_download_step.h"
#include "store/collections/collection_repository.h"
#include "store/engine/app_database.h"
#include "store/pages/page_repository.h"
#include "store/write/link_queries.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/sync_local_store.h"
#include "store/write/unit_of_work.h"
#include "store/sync/sync_engine.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_stack.h"

namespace vellumo {

// The clock, secure storage, folders and locations are dereferenced here, so they must be set even
// for a workspace that does not sync.
Workspace::Workspace(std::unique_ptr<AppDatabase> database, Platform platform)
    : platform_(std::move(platform)), database_(std::move(database)) {
  const Clock& clock = *platform_.clock;
  // The engine's clock stamps every local write; building it starts nothing.
  syncEngine_ = std::make_unique<SyncEngine>(*database_, clock, *platform_.secureStorage);
  // The context and the stamps below use the same engine sink, which is why the engine is built
  // first.
  storeContext_ = std::make_unique<StoreContext>(*database_, syncEngine_->sink(), clock);
  stamps_ = std::make_unique<HlcSource>(syncEngine_->sink());
  unitOfWork_ = std::make_unique<UnitOfWork>(*database_);
  linkQueries_ = std::make_unique<LinkQueries>();
  searchIndexWriter_ = std::make_unique<SearchIndexWriter>();
  pages_ = std::make_unique<PageRepository>(*storeContext_, *stamps_, clock);
  collections_ = std::make_unique<CollectionRepository>(*storeContext_, *stamps_);
  // The sweep reads which files the attachment rows still name.
  attachmentFiles_ = std::make_unique<AttachmentFiles>(*database_, *platform_.folders);
  // Until the sync stack is built, a file that is not here has not arrived.
  downloads_ = std::make_unique<SyncedDownloads>();
  // Gets the same SyncedDownloads object that buildSync() later attaches a source to, so it need
  // not be rebuilt when sync is added.
  availability_ = std::make_unique<AttachmentAvailability>(*database_, *platform_.locations, *attachmentFiles_,
                                                           *downloads_);
  attachmentFileStore_ = std::make_unique<AttachmentFileStore>(*platform_.folders, *attachmentFiles_);
  attachments_ = std::make_unique<AttachmentRepository>(*attachmentFileStore_, *stamps_, clock);
  syncLocalStore_ = std::make_unique<SyncLocalStore>(*database_, clock);
  saveBlocks_ = std::make_unique<SaveBlocks>(*storeContext_, *unitOfWork_, *stamps_);
  blockClipboard_ = std::make_unique<BlockClipboard>();
  // From here each search layer wraps the one before: repository, pages, source, suggestions.
  searchRepository_ = std::make_unique<SearchRepository>(*storeContext_);
  searchPages_ = std::make_unique<SearchPages>(*searchRepository_);
  searchSource_ = std::make_unique<StoreSearchSource>(*searchPages_, *storeContext_);
  suggestions_ = std::make_unique<PageSuggestions>(*searchSource_);
  // Comes last because the sync parts use the pages, the sync store and the availability service
  // made above.
  if (platform_.account) buildSync();
}

// Needs an account, and also timers and preferences, which are dereferenced here and are not
// needed without sync.
void Workspace::buildSync() {
  remoteEdits_ = std::make_unique<RemoteEdits>(*database_, platform_.editors);
  // The stack's callbacks capture this pointer and the upkeep's. Both owners are declared before
  // the stack and so destroyed after it, which keeps the pointers valid for as long as the stack
  // can call them.
  RemoteEdits* edits = remoteEdits_.get();
  syncUpkeep_ = std::make_unique<AccountSyncController>(
      AccountSyncController::Parts{*database_, syncEngine_->store(), *syncLocalStore_, *pages_, *platform_.clock,
                                   *platform_.timers, platform_.arrivals.get()});
  AccountSyncController* upkeep = syncUpkeep_.get();
  AccountServices& account = *platform_.account;
  // Filled by position, so the order here must match the order of the struct's fields.
  SyncStackInputs inputs{*database_,
                         *syncEngine_,
                         account.session(),
                         account.client(),
                         *platform_.clock,
                         *platform_.timers,
                         *platform_.preferences,
                         platform_.folders->subfolder("attachments"),
                         platform_.folders->subfolder("thumbs"),
                         platform_.conflictLabel,
                         platform_.settings.get(),
                         platform_.locations.get(),
                         availability_.get(),
                         platform_.arrivals.get(),
                         [edits, upkeep](const ApplyEffects& effects) {
                           // The editors' side hears of every applied batch; the upkeep only of
                           // those that changed data.
                           edits->applied(effects);
                           if (effects.dataChanged) upkeep->onDataChanged();
                         },
                         [upkeep] { return upkeep->purgeTombstones(); }};
  syncStack_ = std::make_unique<SyncStack>(std::move(inputs));
  // A file that is not here comes from the account's blob storage.
  blobDownloads_ = std::make_unique<BlobDownloadStep>(*database_, syncStack_->blobs(), syncStack_->credentials());
  // The step uses the stack's blobs and credentials, so it is declared after the stack and
  // destroyed before it.
  downloads_->attach(blobDownloads_.get());
  cycleTrace_ = std::make_unique<SyncCycleTrace>(platform_.startSyncTrace);
  // The listener holds a plain pointer to the trace; the subscription is declared after the trace
  // so that it ends first.
  traceSubscription_ =
      syncStack_->runner().listen([trace = cycleTrace_.get()](const SyncStatus& status) { trace->onStatus(status); });
}

// Does not stop sync, which takes awaiting and so cannot be done in a destructor.
Workspace::~Workspace() {
  traceSubscription_.reset();
  // The blob step is destroyed before `downloads_`; without this, `downloads_` would keep a
  // pointer to a destroyed step for the rest of the teardown.
  downloads_->attach(nullptr);
}

SyncRunner& Workspace::syncRunner() {
  if (!syncStack_) throw std::logic_error("this workspace does not sync");
  return syncStack_->runner();
}

// The workspace must stay alive until the task ends, so the caller should hold a handle to it
// meanwhile. The same goes for stopSync(), which reads members again after each wait.
QCoro::Task<void> Workspace::startSync() {
  if (!syncStack_) {
    auto starting = syncEngine_->start();
    co_await std::move(starting);
    co_return;
  }
  // The runner's start is handed over as a function, leaving the upkeep to call it and deal with
  // its outcome.
  auto starting = syncUpkeep_->start([runner = &syncStack_->runner()] { return runner->start(); });
  co_await std::move(starting);
}

AccountSyncController& Workspace::syncUpkeep() {
  if (!syncUpkeep_) throw std::logic_error("this workspace does not sync");
  return *syncUpkeep_;
}

// The order matters: the runner is told to stop, then its work under way is awaited, and only then
// does the upkeep stop, because that work can still call it through the applied callback. The
// engine comes last, after everything that may still use its clock. Without a stack only the
// engine is stopped.
QCoro::Task<void> Workspace::stopSync() {
  if (syncStack_) {
    SyncRunner& runner = syncStack_->runner();
    auto stopping = runner.stop();
    co_await std::move(stopping);
    auto settling = runner.settle();
    co_await std::move(settling);
    auto upkeepEnding = syncUpkeep_->stop();
    co_await std::move(upkeepEnding);
  }
  auto saving = syncEngine_->stop();
  co_await std::move(saving);
}

SyncChangeSink& Workspace::changeSink() { return syncEngine_->sink(); }

// Defined here because the conversion to the base type needs the complete SyncedDownloads, which
// the header only declares.
AttachmentDownloadStep& Workspace::attachmentDownloads() { return *downloads_; }

// If the builder throws, nothing is stored and the next call tries again. The reference is to the
// member itself, so after replace() it names the new workspace; copy the pointer to keep the old
// one.
const std::shared_ptr<Workspace>& CurrentWorkspace::get() {
  if (!current_) current_ = build_();
  return current_;
}

std::shared_ptr<Workspace> CurrentWorkspace::replace() {
  // Built before the exchange, so a throw changes nothing. With A current, B is built, B becomes
  // current and A is returned; both exist until the caller lets go of A.
  std::shared_ptr<Workspace> next = build_();
  return std::exchange(current_, std::move(next));
}

}  // namespace vellumo
