// AccountSyncController: the upkeep around sync in one open database.
//
// When sync starts, and again as the first step after every successful
// cycle, it purges the tombstones that may go (TombstonePurge). When remote
// records have been applied, it waits for 500 ms without another batch
// (each one starts the wait again) and then, guarded: moves the page of
// every parent cycle that merged moves left to the top level, after the
// last top-level page, with a fresh stamp, so the repair is pushed like any
// local move ("page_cycle_repaired"); raises the attachment revision unless
// it has been raised since the last batch (the after-sync step raises it
// too, and the views need one reload for the same data); then, whatever
// happened, tells the watchers of remote changes once.
//
// The open page editors are not refreshed here: they follow each applied
// batch at once (RemoteEdits), which shows another computer's typing half
// a second sooner and reads each page's blocks once per batch.
//
// UI thread only. Borrows every part, which must outlive it; stop() before
// the database closes.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "account/shared_outcome.h"
#include "platform/listeners.h"
#include "platform/subscription.h"
#include "platform/task_group.h"
#include "platform/task_scope.h"

namespace vellumo {

class AppDatabase;
class AttachmentArrivals;
class Clock;
class PageRepository;
class PendingTimer;
class SyncLocalStore;
class SyncStore;
class TimerSource;

// One burst of remote changes has settled.
struct RemoteChanges {};

class AccountSyncController {
 public:
  static constexpr std::chrono::milliseconds kQuietDelay{500};

  struct Parts {
    AppDatabase& database;
    // The engine's outbox and meta.
    SyncStore& store;
    const SyncLocalStore& local;
    // Writes pages with the engine's stamps, queued for pushing.
    const PageRepository& pages;
    const Clock& clock;
    TimerSource& timers;
    // The revision the attachment views follow; none: nothing to raise.
    AttachmentArrivals* revision = nullptr;
  };

  explicit AccountSyncController(Parts parts);
  ~AccountSyncController();
  AccountSyncController(const AccountSyncController&) = delete;
  AccountSyncController& operator=(const AccountSyncController&) = delete;

  // The first call runs `startSync`, records a failure of it under "sync",
  // then purges; later calls wait for that same run.
  QCoro::Task<void> start(std::function<QCoro::Task<void>()> startSync);
  // Never throws; a failure is recorded under "sync".
  QCoro::Task<void> purgeTombstones();

  // Remote records other than settings were applied, or the local data was
  // cleared: (re)starts the quiet wait.
  void onDataChanged();
  [[nodiscard]] Subscription listenRemoteChanges(std::function<void()> listener);

  // Cancels the wait and finishes the steps under way; afterwards nothing
  // of this controller reaches the database.
  QCoro::Task<void> stop();

 private:
  QCoro::Task<void> afterChanges();
  int revisionNow() const;

  Parts parts_;
  bool stopped_ = false;
  std::optional<SharedOutcome<bool>> starting_;
  std::unique_ptr<PendingTimer> quietTimer_;
  int revisionAtChange_ = 0;
  Listeners<RemoteChanges> remoteChanges_;
  TaskGroup tasks_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
