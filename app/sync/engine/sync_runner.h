// SyncRunner: keeps this database in step with the signed-in account's copy
// on the sync service. It builds on the SyncEngine (the clock that stamps
// every local write, the outbox and the sync store) and adds what talks to
// the service: the session changes, the sync cycles with their status and
// retries, the push of the outbox, the pull of other devices' changes (or a
// full snapshot), sign-out and the clearing of this computer's data.
//
// Cycles: at most one runs at a time; any number of requests during a run
// lead to one more run, and every requester's task finishes after a cycle
// that began after its request. Local changes start a cycle 2 s after the
// last of a burst; a failed cycle is retried after 2, 4, 8, 16, 32, then
// 60 s, or after the server's retry-after. Session changes run one after
// another on a chain; while a sign-out runs, an account switch waits for
// its answer or a clearing failed, the runner is held back and starts no
// cycle.
//
// Everything in `sync_meta` it keeps: "cursor", "last_sync_at",
// "owner_user_id" (older: "user_id"), "first_sync_done", "settings_adopt",
// "snapshot_pending", "clear_pending".
//
// UI thread only; the database work runs on the database worker. Borrows
// every part it is given, which must outlive it.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "account/account_switch_gate.h"
#include "account/shared_outcome.h"
#include "account/sign_out_flow.h"
#include "platform/subscription.h"
#include "platform/task_group.h"
#include "platform/task_scope.h"
#include "store/engine/merge_pace.h"
#include "sync/apply/orphan_cleanup.h"
#include "sync/apply/remote_applier.h"
#include "sync/engine/sync_status.h"
#include "store/sync/sync_change.h"
#include "store/sync/sync_store.h"

namespace vellumo {

class AppDatabase;
class Clock;
class FeedConnection;
class LocalDataReset;
class PendingTimer;
class SyncAccount;
class SyncApi;
class SyncApplier;
class SyncEngine;
class SyncSettingsBridge;
class TimerSource;
struct FeedMessage;

// The server's records use a newer schema than this program reads.
class SyncSchemaNewerError : public std::runtime_error {
 public:
  SyncSchemaNewerError() : std::runtime_error("schema_newer") {}
};

// A snapshot whose pages stopped before one said there were no more.
class SnapshotCutShortError : public std::runtime_error {
 public:
  SnapshotCutShortError() : std::runtime_error("snapshot_cut_short") {}
};

struct PendingAccountSwitch {
  int unsent = 0;
};

class SyncRunner final : public QObject, public SignOutFlow, public AccountSwitchGate {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kOutboxDebounce{2000};
  static constexpr std::chrono::milliseconds kFirstRetry{2000};
  static constexpr std::chrono::milliseconds kLongestRetry{60000};
  static constexpr std::int64_t kParkedMaxAgeMs = 7776000000;
  static constexpr std::int64_t kParkedPurgeEveryMs = 86400000;
  // Batches: records and payload bytes in a new one, bytes of one record.
  static constexpr std::size_t kBatchRecords = 100;
  static constexpr std::size_t kBatchBytes = 262144;
  static constexpr std::size_t kRecordBytes = 65536;
  // "hlc_in_future" answers and batch conflicts one push accepts.
  static constexpr int kClockRetries = 2;
  static constexpr int kBatchConflicts = 3;

  struct Parts {
    AppDatabase& database;
    // The clock, the outbox and the sync store of this database.
    SyncEngine& engine;
    SyncApplier& adapters;
    SyncApi& api;
    SyncAccount& account;
    // The tables, folders and preferences a clearing empties.
    LocalDataReset& reset;
    const Clock& clock;
    TimerSource& timers;
    // None where settings do not sync.
    SyncSettingsBridge* settings = nullptr;
    // After every batch of applied remote records, once it has committed:
    // the open editors and screens refresh from it.
    std::function<void(const ApplyEffects&)> applied;
    // After every successful cycle (the attachment uploads, the tombstone
    // purge); awaited by sign-out as well. None: nothing to do.
    std::function<QCoro::Task<void>()> afterSync;
  };

  explicit SyncRunner(Parts parts);
  ~SyncRunner() override;

  // Lifecycle. start runs once; stop ends timers, subscriptions and the
  // feed, and finishes once the work under way (a cycle is not cancelled)
  // has ended: after it nothing of this runner reaches the database, the
  // engine or the service, which may then close and go.
  QCoro::Task<void> start();
  QCoro::Task<void> stop();
  // Waits until every task this runner started (the cycle, the session
  // change, the after-sync work, the follow-ups) has ended.
  QCoro::Task<void> settle();
  bool started() const { return started_; }
  void wake();

  // Queues a session change (none: signed out); the task finishes once it
  // has been handled. A repeat of the last user is ignored unless forced.
  QCoro::Task<void> onSessionChanged(std::optional<std::string> userId, bool force = false);
  bool isBlocked() const;

  // Cycles.
  QCoro::Task<void> requestCycle();
  // Cancels the debounce and retry timers and waits for the running cycle.
  QCoro::Task<void> quiesce();
  bool cycleRunning() const { return running_.has_value(); }

  // Status.
  const SyncStatus& status() const { return status_; }
  [[nodiscard]] Subscription listen(std::function<void(const SyncStatus&)> listener);
  std::int64_t cursor() const { return cursor_; }
  std::chrono::milliseconds retryDelay() const { return retryDelay_; }
  bool retryScheduled() const;
  bool debounceScheduled() const;

  // Sign-out and account switch.
  QCoro::Task<SignOutResult> signOut(bool discard) override;
  QCoro::Task<bool> clearLocalData();
  QCoro::Task<std::optional<std::string>> ownerUserId();
  QCoro::Task<std::optional<PendingAccountSwitch>> pendingAccountSwitch();
  QCoro::Task<void> confirmAccountSwitch();
  QCoro::Task<void> cancelAccountSwitch();
  // The same, for the account screens.
  QCoro::Task<std::optional<int>> pendingSwitchUnsent() override;
  QCoro::Task<void> acceptSwitch() override { return confirmAccountSwitch(); }
  QCoro::Task<void> cancelSwitch() override { return cancelAccountSwitch(); }
  // What this computer has that the account has not: the outbox, the
  // attachments whose file was never uploaded, and, before the first sync
  // of this data, every record.
  QCoro::Task<int> unsentCount();
  static std::vector<std::string> keptMetaKeys();

  // One batch of the outbox as push reads it.
  struct PushBatch;

 private:
  struct Listeners;

  // Session.
  QCoro::Task<void> chainLink(std::optional<SharedOutcome<bool>> previous, SharedOutcome<bool> mine,
                              std::optional<std::string> userId);
  QCoro::Task<void> handleSessionChange(std::optional<std::string> userId);
  QCoro::Task<void> handleUser(std::string userId);
  // Finishes a clear an earlier run left marked; false when it failed.
  QCoro::Task<bool> resumePendingClear();
  QCoro::Task<void> loadState();
  QCoro::Task<void> purgeOldParked();
  QCoro::Task<void> refreshPending();
  QCoro::Task<int> outboxCount();
  QCoro::Task<std::optional<std::string>> meta(std::string key);
  QCoro::Task<void> setMeta(std::string key, std::optional<std::string> value);

  // Cycle.
  // Every task the runner starts goes through here, so settle() waits for it.
  void startTask(QCoro::Task<void> task);
  SharedOutcome<bool> startCycle();
  // The requesters waiting for a follow-up cycle that will not run.
  void releaseFollowUp();
  QCoro::Task<void> runAndFinish(SharedOutcome<bool> done, std::optional<SharedOutcome<bool>> waiters);
  QCoro::Task<void> runCycle();
  QCoro::Task<void> cycleSteps();
  // Runs the after-sync steps, or waits for the run under way.
  QCoro::Task<void> afterSync();
  void cycleFailed(std::exception_ptr failure);
  void scheduleRetry(std::optional<std::chrono::milliseconds> retryAfter);
  void cancelTimers();
  void onOutboxChanged();
  void failClear();
  void setStatus(SyncStatus status);
  SyncStatus withPending(int pending) const;

  // Push.
  QCoro::Task<bool> push();
  QCoro::Task<void> restampRecords(std::vector<OutboxEntry> entries);
  void noteRejected(const std::vector<std::pair<OutboxEntry, std::string>>& rejected);

  // Pull.
  QCoro::Task<void> enqueueFirstSync();
  QCoro::Task<void> pull();
  QCoro::Task<void> applySnapshot();
  QCoro::Task<int> applyBatch(std::vector<SyncChange> changes, std::optional<std::int64_t> cursor,
                              std::shared_ptr<std::map<std::string, std::set<std::string>>> seen);
  QCoro::Task<void> tombstoneOrphans();
  QCoro::Task<void> adoptSettings();
  void effectsApplied(const ApplyEffects& effects);

  // Feed.
  void onFeedHello(const FeedMessage& message);
  void onFeedChanged(const FeedMessage& message);

  Parts parts_;
  SyncStore& store_;
  RemoteApplier applier_;
  // The size of the full-text merge steps between the jobs of records,
  // learnt across pages.
  MergePace merges_;
  OrphanCleanup orphans_;
  std::unique_ptr<FeedConnection> feed_;
  std::shared_ptr<Listeners> listeners_;

  bool started_ = false;
  std::int64_t cursor_ = 0;
  SyncStatus status_;
  std::optional<std::string> userId_;
  bool sessionSeen_ = false;
  std::optional<std::string> lastSessionUserId_;
  std::optional<SharedOutcome<bool>> sessionTail_;
  std::optional<PendingAccountSwitch> pendingSwitch_;
  std::optional<std::string> discardConfirmedFor_;
  bool signingOut_ = false;
  bool clearFailed_ = false;
  bool snapshotRequired_ = false;
  std::optional<std::int64_t> lastParkedPurgeMs_;

  std::optional<SharedOutcome<bool>> running_;
  std::optional<SharedOutcome<bool>> followUp_;
  std::optional<SharedOutcome<bool>> afterSyncRunning_;
  bool rerunRequested_ = false;
  // The highest seq the feed announced while a cycle ran; compared with
  // the cursor once the cycle has ended, so this computer's own pushes do
  // not ask for another cycle.
  std::int64_t announcedDuringCycle_ = 0;
  std::optional<SyncError> cycleError_;
  std::unique_ptr<PendingTimer> debounceTimer_;
  std::unique_ptr<PendingTimer> retryTimer_;
  std::chrono::milliseconds retryDelay_{0};

  Subscription sessionSubscription_;
  QMetaObject::Connection outboxConnection_;
  TaskGroup tasks_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
