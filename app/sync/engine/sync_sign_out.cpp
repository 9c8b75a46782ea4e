// Sign-out, the account switch and the clearing of this computer's synced
// data: nothing unsent leaves without an explicit discard, and a clearing
// that stopped half-way is finished by the next session change.
#include <chrono>

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "settings/synced_settings.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "sync/apply/settings_record_adapter.h"
#include "sync/apply/sync_applier.h"
#include "sync/engine/sync_account.h"
#include "sync/engine/sync_runner.h"
#include "store/sync/local_data_reset.h"
#include "store/sync/sync_engine.h"
#include "store/sync/sync_log.h"
#include "store/sync/unsent_changes.h"

namespace vellumo {
namespace {

// Holds "1" from just before the remote sign-out until the last step of clearLocalData, so a
// clearing that was cut short can be recognized later.
constexpr const char* kClearPending = "clear_pending";
constexpr const char* kOwner = "owner_user_id";
constexpr const char* kOlderOwner = "user_id";

std::int64_t msSince(const Clock& clock, Clock::TimePoint start) { return (clock.now() - start).count(); }

}  // namespace

// Meta entries that survive a clearing: the clock's three keys and one "seen" entry for each
// synced setting. A key added to kSyncedSettingKeys is covered without a change here.
std::vector<std::string> SyncRunner::keptMetaKeys() {
  std::vector<std::string> keys = {SyncEngine::kHlcLast, SyncEngine::kHlcOffset, SyncEngine::kHlcDevice};
  for (const std::string_view key : kSyncedSettingKeys) {
    keys.push_back(std::string(SettingsRecordAdapter::kSeenPrefix) + std::string(key));
  }
  return keys;
}

// Reads the owner and moves it from the older key on the way. With only user_id = "u1" stored, the
// call writes owner_user_id = "u1", removes user_id and returns "u1"; the next call returns at the
// first lookup. One transaction holds both writes, so the owner is not lost between them.
QCoro::Task<std::optional<std::string>> SyncRunner::ownerUserId() {
  auto reading = parts_.database.transaction([store = &store_](SqlSession& s) -> std::optional<std::string> {
    if (auto owner = store->getMeta(s, kOwner)) return owner;
    auto older = store->getMeta(s, kOlderOwner);
    if (!older) return std::nullopt;
    store->setMeta(s, kOwner, *older);
    store->setMeta(s, kOlderOwner, std::nullopt);
    return older;
  });
  // The lambda moves the task out, so it can be called just once.
  co_return co_await scope_.await([&] { return std::move(reading); });
}

// Adds the unsent changes to the records that were never queued. With 2 unsent changes and no
// first_sync_done, adapters holding 40 and 5 records give 47; once first_sync_done is "1" the
// result is 2.
QCoro::Task<int> SyncRunner::unsentCount() {
  const int counted = co_await scope_.await([&] { return UnsentChanges::count(parts_.database, store_); });
  // Before the first sync of this data nothing was queued yet: every
  // record counts.
  auto neverQueued = parts_.database.run([store = &store_, adapters = &parts_.adapters](SqlSession& s) {
    if (store->getMeta(s, "first_sync_done") == std::optional<std::string>("1")) return std::int64_t{0};
    std::int64_t records = 0;
    for (SyncRecordAdapter* adapter : adapters->all()) {
      // Settings records are left out, so a database holding nothing but settings does not hold up
      // a sign-out.
      if (adapter->entity() == SettingsRecordAdapter::kEntity) continue;
      records += static_cast<std::int64_t>(adapter->allUids(s).size());
    }
    return records;
  });
  const std::int64_t records = co_await scope_.await([&] { return std::move(neverQueued); });
  co_return counted + static_cast<int>(records);
}

// Tries to push first, then stops with unsentChanges if something is left and discard is false.
// Otherwise it quiesces, signs out remotely, passes on the ended session and clears the local
// data. A failed clearing does not throw: the result is still signedOut, with cleared false.
QCoro::Task<SignOutResult> SyncRunner::signOut(bool discard) {
  if (!parts_.account.currentUserId()) co_return SignOutResult{};
  // An undecided account switch is only cancelled here: the local data is not cleared, and the
  // result says so with cleared false.
  if (pendingSwitch_) {
    co_await scope_.await([&] { return cancelAccountSwitch(); });
    co_return SignOutResult{SignOutStatus::signedOut, 0, false, false};
  }
  const Clock::TimePoint started = parts_.clock.now();
  int unsent = co_await scope_.await([&] { return unsentCount(); });
  bool offline = false;
  if (unsent >= 1) {
    co_await scope_.await([&] { return requestCycle(); });
    // Files not uploaded yet go now; their rows then need one more push.
    co_await scope_.await([&] { return afterSync(); });
    const int queued = co_await scope_.await([&] { return outboxCount(); });
    // The second cycle runs only from idle; after an offline or failed first cycle it is skipped.
    if (queued > 0 && status_.state == SyncState::idle) co_await scope_.await([&] { return requestCycle(); });
    unsent = co_await scope_.await([&] { return unsentCount(); });
    offline = status_.state == SyncState::offline;
  }
  const std::int64_t pushMs = msSince(parts_.clock, started);
  // Example: 3 unsent changes and no connection return unsentChanges, 3, offline true. Nothing has
  // been quiesced or marked yet, so the user can go on working or call again with discard set.
  if (unsent >= 1 && !discard) {
    SyncLog::log("sign_out_blocked", {{"unsent", std::to_string(unsent)}, {"offline", offline ? "true" : "false"}});
    co_return SignOutResult{SignOutStatus::unsentChanges, unsent, offline, false};
  }

  // Stays set across the steps below. Their exceptions are stored, so that the flag is reset
  // before the failure is thrown on.
  signingOut_ = true;
  std::exception_ptr failure;
  bool cleared = false;
  try {
    Clock::TimePoint step = parts_.clock.now();
    co_await scope_.await([&] { return quiesce(); });
    const std::int64_t quiesceMs = msSince(parts_.clock, step);
    // Set before the remote sign-out: if the program ends between that and the clearing, the
    // marker is already on disk.
    co_await scope_.await([&] { return setMeta(kClearPending, "1"); });
    step = parts_.clock.now();
    std::exception_ptr remoteFailure;
    try {
      co_await scope_.await([&] { return parts_.account.signOutRemote(); });
    } catch (const std::exception&) {
      // C++ allows no co_await inside a catch block, so the exception is kept and handled after
      // it.
      remoteFailure = std::current_exception();
    }
    if (remoteFailure) {
      // The user is still signed in, so the marker has to go; left in place, it would ask for the
      // data of a continuing session to be cleared.
      co_await scope_.await([&] { return setMeta(kClearPending, std::nullopt); });
      std::rethrow_exception(remoteFailure);
    }
    co_await scope_.await([&] { return onSessionChanged(std::nullopt); });
    const std::int64_t sessionMs = msSince(parts_.clock, step);
    step = parts_.clock.now();
    cleared = co_await scope_.await([&] { return clearLocalData(); });
    const std::int64_t clearMs = msSince(parts_.clock, step);
    SyncLog::log("sign_out", {{"discarded", std::to_string(unsent)},
                              {"cleared", cleared ? "true" : "false"},
                              {"push_ms", std::to_string(pushMs)},
                              {"quiesce_ms", std::to_string(quiesceMs)},
                              {"session_ms", std::to_string(sessionMs)},
                              {"clear_ms", std::to_string(clearMs)},
                              {"total_ms", std::to_string(msSince(parts_.clock, started))}});
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  signingOut_ = false;
  if (failure) std::rethrow_exception(failure);
  co_return SignOutResult{SignOutStatus::signedOut, unsent, offline, cleared};
}

// Clears in steps that can be repeated from the start and returns false instead of throwing when
// one fails. The marker then stays set and the fields in memory keep their values.
QCoro::Task<bool> SyncRunner::clearLocalData() {
  std::vector<std::string> keep = keptMetaKeys();
  // These survive clearMetaExcept so that each can be removed deliberately: the owner keys in the
  // same transaction, the marker in a step of its own.
  keep.insert(keep.end(), {kOwner, kOlderOwner, kClearPending});
  std::exception_ptr failure;
  try {
    // Marker and outbox change together, so an emptied outbox is not found without the marker that
    // explains it. Setting the marker again keeps this method independent of its caller.
    auto marking = parts_.database.transaction([store = &store_](SqlSession& s) {
      store->setMeta(s, kClearPending, "1");
      store->clearOutbox(s);
    });
    co_await scope_.await([&] { return std::move(marking); });
    co_await scope_.await([&] { return parts_.reset.clearAll(); });
    auto parked = parts_.database.run([store = &store_](SqlSession& s) { store->clearParked(s); });
    co_await scope_.await([&] { return std::move(parked); });
    // Saved before the other meta entries are dropped; the clock's keys are on the keep list, so
    // its state outlives the clearing.
    co_await scope_.await([&] { return parts_.engine.saveClock(); });
    auto forgetting = parts_.database.transaction([store = &store_, keep](SqlSession& s) {
      store->clearMetaExcept(s, keep);
      store->setMeta(s, SettingsRecordAdapter::kAdopt, "1");
      store->setMeta(s, SettingsRecordAdapter::kLeftByOwner, "1");
      store->setMeta(s, "snapshot_pending", "1");
      store->setMeta(s, kOwner, std::nullopt);
      store->setMeta(s, kOlderOwner, std::nullopt);
    });
    co_await scope_.await([&] { return std::move(forgetting); });
    // Last: until here a restart finishes the clearing.
    co_await scope_.await([&] { return setMeta(kClearPending, std::nullopt); });
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      DiagnosticLog::record("sync", error);
      SyncLog::log("clear_failed", {{"type", DiagnosticLog::typeName(error)}});
    }
    co_return false;
  }
  // Reached only after the stored data is gone, to bring the fields in memory in line with it.
  cursor_ = 0;
  snapshotRequired_ = false;
  clearFailed_ = false;
  // The result is dropped: what was touched so far refers to records that no longer exist.
  applier_.drainTouched();
  SyncStatus next = status_;
  next.pending = 0;
  next.lastSyncAt.reset();
  next.error.reset();
  setStatus(next);
  // Reported like an applied batch, so that whoever listens for remote changes reloads after the
  // clearing too.
  ApplyEffects cleared;
  cleared.dataChanged = true;
  if (parts_.applied) parts_.applied(cleared);
  SyncLog::log("local_data_cleared");
  co_return true;
}

QCoro::Task<std::optional<PendingAccountSwitch>> SyncRunner::pendingAccountSwitch() {
  if (!started_) co_return std::nullopt;
  // Runs the session change first, so the answer fits the user who is signed in now and not an
  // earlier one.
  co_await scope_.await([&] { return onSessionChanged(parts_.account.currentUserId()); });
  co_return pendingSwitch_;
}

QCoro::Task<std::optional<int>> SyncRunner::pendingSwitchUnsent() {
  const std::optional<PendingAccountSwitch> pending = co_await scope_.await([&] { return pendingAccountSwitch(); });
  if (!pending) co_return std::nullopt;
  co_return pending->unsent;
}

QCoro::Task<void> SyncRunner::confirmAccountSwitch() {
  const std::optional<std::string> user = parts_.account.currentUserId();
  if (!pendingSwitch_ || !user) co_return;
  // The consent is stored with the user it was given for, before the session change that acts on
  // it.
  discardConfirmedFor_ = user;
  co_await scope_.await([&] { return onSessionChanged(user, true); });
}

// Ends the new session and keeps the local data. If the remote sign-out throws, pendingSwitch_ is
// still set and the question stays open.
QCoro::Task<void> SyncRunner::cancelAccountSwitch() {
  if (!pendingSwitch_) co_return;
  SyncLog::log("account_switch_canceled", {{"unsent", std::to_string(pendingSwitch_->unsent)}});
  co_await scope_.await([&] { return parts_.account.signOutRemote(); });
  co_await scope_.await([&] { return onSessionChanged(std::nullopt); });
  pendingSwitch_.reset();
  discardConfirmedFor_.reset();
}

}  // namespace vellumo
