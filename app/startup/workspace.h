// Workspace: one open database and the long-lived services bound to it.
//
// It owns the AppDatabase and builds, by constructor injection, everything
// that holds the database directly or through the StoreContext: the sync
// engine with its change sink and stamps, the store context and the unit of
// work, the page and collection repositories, the attachment services, the
// sync store, the block saver, and the search chain from the repository to
// the "[[" menu's suggestions, and, where an account is given, the sync
// stack that keeps the database in step with the account's copy (its
// runner is started once the database is ready and stopped, settled,
// before the database closes). A workspace swap destroys one Workspace and
// builds the next over a new connection; nothing of the old one is reachable
// through the new one.
//
// Handles to its parts (share) keep the whole workspace alive, so a screen
// that still holds one after a swap keeps a closed database: its queries
// fail with DatabaseClosedError and never reach the new file or the old one.
//
// Built and destroyed on the UI thread.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/subscription.h"

namespace vellumo {

class AccountServices;
class AccountSyncController;
class AppDatabase;
class AppFolders;
class AttachmentArrivals;
class AttachmentAvailability;
class AttachmentDownloadStep;
class AttachmentFileStore;
class AttachmentFiles;
class AttachmentLocations;
class AttachmentRepository;
class BlockClipboard;
class Clock;
class CollectionRepository;
class HlcSource;
class LinkQueries;
class OpenEditorCache;
class PageRepository;
class PageSuggestions;
class PerfSpan;
class PreferenceStore;
class RemoteEdits;
class SaveBlocks;
class SearchIndexWriter;
class SearchPages;
class SearchRepository;
class SecureStorage;
class StoreContext;
class SettingsStore;
class StoreSearchSource;
class SyncChangeSink;
class SyncCycleTrace;
class SyncEngine;
class SyncLocalStore;
class SyncRunner;
class SyncStack;
class SyncedDownloads;
class TimerSource;
class UnitOfWork;
struct ApplyEffects;

class Workspace : public std::enable_shared_from_this<Workspace> {
 public:
  // The process-wide services a workspace builds on; each outlives it.
  struct Platform {
    std::shared_ptr<AppFolders> folders;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<AttachmentLocations> locations;
    // What the sync stack builds on: the account (its session and service
    // client), the timers, the preferences, the synced settings and the
    // attachment arrivals the file blocks follow. Without an account the
    // workspace does not sync.
    std::shared_ptr<AccountServices> account;
    TimerSource* timers = nullptr;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AttachmentArrivals> arrivals;
    // Names a conflict copy of a block; called on the database worker.
    std::function<std::string(std::int64_t)> conflictLabel;
    // The page editors open now, which follow the blocks remote records
    // changed; none: no editor follows them.
    std::function<std::shared_ptr<OpenEditorCache>()> editors;
    // Starts a syncCycle performance trace; none: cycles are not traced.
    std::function<std::shared_ptr<PerfSpan>()> startSyncTrace;
  };

  Workspace(std::unique_ptr<AppDatabase> database, Platform platform);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  AppDatabase& database() { return *database_; }
  SyncEngine& syncEngine() { return *syncEngine_; }
  SyncChangeSink& changeSink();
  StoreContext& storeContext() { return *storeContext_; }
  HlcSource& stamps() { return *stamps_; }
  UnitOfWork& unitOfWork() { return *unitOfWork_; }
  LinkQueries& linkQueries() { return *linkQueries_; }
  SearchIndexWriter& searchIndexWriter() { return *searchIndexWriter_; }
  PageRepository& pages() { return *pages_; }
  CollectionRepository& collections() { return *collections_; }
  AttachmentFiles& attachmentFiles() { return *attachmentFiles_; }
  AttachmentDownloadStep& attachmentDownloads();
  AttachmentAvailability& attachmentAvailability() { return *availability_; }
  AttachmentRepository& attachments() { return *attachments_; }
  SyncLocalStore& syncLocalStore() { return *syncLocalStore_; }
  SaveBlocks& saveBlocks() { return *saveBlocks_; }
  BlockClipboard& blockClipboard() { return *blockClipboard_; }
  SearchRepository& searchRepository() { return *searchRepository_; }
  SearchPages& searchPages() { return *searchPages_; }
  StoreSearchSource& searchSource() { return *searchSource_; }
  PageSuggestions& pageSuggestions() { return *suggestions_; }
  // Whether this workspace syncs (an account was given).
  bool syncs() const { return syncStack_ != nullptr; }
  // Throws std::logic_error when the workspace does not sync.
  SyncRunner& syncRunner();
  // The tombstone purge and the upkeep after remote changes; the same.
  AccountSyncController& syncUpkeep();

  // Starts the sync runner once (and the engine's clock), then purges the
  // tombstones that may go; only the engine's clock when the workspace does
  // not sync. A failure of the runner's start is recorded under "sync".
  QCoro::Task<void> startSync();
  // Stops the runner, waits for what it has under way and saves the clock:
  // afterwards nothing of sync reaches the database. Done before the
  // database closes; a later call does nothing more.
  QCoro::Task<void> stopSync();

  // A handle to one part of this workspace that keeps the workspace alive.
  // The workspace must be held by a shared_ptr.
  template <typename T>
  std::shared_ptr<T> share(T& part) {
    return std::shared_ptr<T>(shared_from_this(), &part);
  }

 private:
  void buildSync();

  Platform platform_;
  // Declared in the order they are built; destroyed in reverse, the
  // database last.
  std::unique_ptr<AppDatabase> database_;
  std::unique_ptr<SyncEngine> syncEngine_;
  std::unique_ptr<StoreContext> storeContext_;
  std::unique_ptr<HlcSource> stamps_;
  std::unique_ptr<UnitOfWork> unitOfWork_;
  std::unique_ptr<LinkQueries> linkQueries_;
  std::unique_ptr<SearchIndexWriter> searchIndexWriter_;
  std::unique_ptr<PageRepository> pages_;
  std::unique_ptr<CollectionRepository> collections_;
  std::unique_ptr<AttachmentFiles> attachmentFiles_;
  std::unique_ptr<SyncedDownloads> downloads_;
  std::unique_ptr<AttachmentAvailability> availability_;
  std::unique_ptr<AttachmentFileStore> attachmentFileStore_;
  std::unique_ptr<AttachmentRepository> attachments_;
  std::unique_ptr<SyncLocalStore> syncLocalStore_;
  std::unique_ptr<SaveBlocks> saveBlocks_;
  std::unique_ptr<BlockClipboard> blockClipboard_;
  std::unique_ptr<SearchRepository> searchRepository_;
  std::unique_ptr<SearchPages> searchPages_;
  std::unique_ptr<StoreSearchSource> searchSource_;
  std::unique_ptr<PageSuggestions> suggestions_;
  std::unique_ptr<RemoteEdits> remoteEdits_;
  std::unique_ptr<AccountSyncController> syncUpkeep_;
  std::unique_ptr<SyncStack> syncStack_;
  std::unique_ptr<AttachmentDownloadStep> blobDownloads_;
  std::unique_ptr<SyncCycleTrace> cycleTrace_;
  Subscription traceSubscription_;
};

// The workspace the program works on now: built on first use over the
// application's own database file, replaced whole by a workspace swap or a
// migration retry.
//
// UI thread only.
class CurrentWorkspace {
 public:
  using Builder = std::function<std::shared_ptr<Workspace>()>;

  // `build` makes a workspace over a new connection to the database file.
  explicit CurrentWorkspace(Builder build) : build_(std::move(build)) {}
  CurrentWorkspace(const CurrentWorkspace&) = delete;
  CurrentWorkspace& operator=(const CurrentWorkspace&) = delete;

  // The current workspace, built now when there is none yet.
  const std::shared_ptr<Workspace>& get();
  // Builds a workspace over a new connection, makes it the current one and
  // gives back the one it replaced (none when none had been built). Throws
  // what the builder throws, leaving the current workspace in place.
  std::shared_ptr<Workspace> replace();

 private:
  Builder build_;
  std::shared_ptr<Workspace> current_;
};

}  // namespace vellumo
