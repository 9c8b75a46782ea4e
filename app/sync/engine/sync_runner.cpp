/*
 * Runs the sync cycle state machine: session changes decide whose data is synced, and requests
 * from timers, the feed, the outbox and callers end in one serialized cycle of push and pull. A
 * session change clears userId_, which blocks cycles, and handling a signed-in user sets it again
 * before the feed and the first cycle start. SharedOutcome copies carry the waiting: each link of
 * the session chain and each cycle settles the outcome its waiters hold. Tasks go through one
 * group so that stopping can wait for them, and status changes pass through one setter that tells
 * the listeners.
 */
#include "sync/engine/sync_runner.h"

#include <QMetaObject>

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>

#include "account/account_errors.h"
#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "sync/apply/sync_applier.h"
#include "sync/engine/sync_account.h"
#include "sync/engine/sync_settings_bridge.h"
#include "store/sync/sync_engine.h"
#include "store/sync/sync_log.h"
#include "sync/wire/feed_connection.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

// Accepts a value only when the whole text is a number that fits: "42" gives 42, while "42x", "
// 42", empty text and an out-of-range number give none, so callers treat damaged text like a
// missing value.
std::optional<std::int64_t> parsedInteger(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// Rethrows the stored exception to reach its dynamic type. The pointer must not be null, since
// rethrowing a null one is undefined.
std::string typeNameOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return DiagnosticLog::typeName(error);
  } catch (...) {
    return "unknown";
  }
}

// A task of the runner that its scope's end cuts short ends without a word.
QCoro::Task<void> endsQuietly(QCoro::Task<void> task) {
  try {
    // Other exceptions than ScopeEnded pass through to the task group that runs this wrapper.
    co_await std::move(task);
  } catch (const ScopeEnded&) {
  }
}

// Carries the values loadState reads in one database job, still as stored text, back to the
// coroutine that parses them.
struct LoadedState {
  std::optional<std::string> cursor;
  std::optional<std::string> lastSyncAt;
  std::int64_t pending = 0;
};

}  // namespace

struct SyncRunner::Listeners {
  std::vector<std::pair<int, std::function<void(const SyncStatus&)>>> entries;
  int next = 0;
};

// Members are built in the order the class declares them, so applier_ exists before orphans_,
// which is given a reference to it. Nothing runs yet: the feed is created here but started by
// handleUser.
SyncRunner::SyncRunner(Parts parts)
    : parts_(parts),
      store_(parts.engine.store()),
      applier_(parts.adapters, parts.engine.clock(), parts.engine.store(), parts.clock),
      merges_(parts.clock),
      orphans_(applier_, parts.adapters, parts.engine.clock(), parts.engine.store(), parts.engine.outbox(),
               parts.clock),
      listeners_(std::make_shared<Listeners>()) {
  FeedConnection::Handlers handlers;
  handlers.onHello = [this](const FeedMessage& message) { onFeedHello(message); };
  handlers.onChanged = [this](const FeedMessage& message) { onFeedChanged(message); };
  // Copies the current status and changes one flag, so the state and the counts survive. When the
  // runner is stopped, setStatus turns the flag back to false.
  handlers.onRealtime = [this](bool up) {
    SyncStatus next = status_;
    next.realtime = up;
    setStatus(next);
  };
  feed_ = std::make_unique<FeedConnection>(parts.api, parts.timers, std::move(handlers));
}

SyncRunner::~SyncRunner() {
  // The sources of callbacks that hold this are cut off before any member goes. Work still
  // suspended in scope_ is ended by that member's own destruction, the first of all members.
  QObject::disconnect(outboxConnection_);
  sessionSubscription_.reset();
  cancelTimers();
  feed_->stop();
  // Whoever waits for a cycle that will not come ends now.
  if (followUp_) std::exchange(followUp_, std::nullopt)->fail(std::make_exception_ptr(ScopeEnded{}));
}

// ---- status ----

Subscription SyncRunner::listen(std::function<void(const SyncStatus&)> listener) {
  // Ids only count up, so ending a subscription removes exactly its own entry even after others
  // have come and gone.
  const int id = listeners_->next++;
  listeners_->entries.emplace_back(id, std::move(listener));
  // The subscription holds the list weakly, so it may outlive the runner; ending it then does
  // nothing.
  std::weak_ptr<Listeners> weak = listeners_;
  return Subscription([weak, id] {
    if (auto listeners = weak.lock()) {
      std::erase_if(listeners->entries, [id](const auto& entry) { return entry.first == id; });
    }
  });
}

void SyncRunner::setStatus(SyncStatus status) {
  // A cycle that ends after a stop still tells its counts; the state stays
  // off until the next start.
  if (!started_) {
    status.state = SyncState::off;
    status.realtime = false;
  }
  // An unchanged status is not published, so callers may set one without checking first.
  if (status == status_) return;
  status_ = std::move(status);
  // Listeners may subscribe, unsubscribe or cause another status change while being called, so the
  // loop works on copies of the list and the status. A listener removed during the round can
  // therefore still be called once more in it.
  const auto entries = listeners_->entries;
  const SyncStatus published = status_;
  for (const auto& [id, listener] : entries) listener(published);
}

SyncStatus SyncRunner::withPending(int pending) const {
  SyncStatus next = status_;
  next.pending = pending;
  return next;
}

// ---- small database reads ----

QCoro::Task<int> SyncRunner::outboxCount() {
  auto counting = parts_.database.run([store = &store_](SqlSession& s) { return store->outboxCount(s); });
  const std::int64_t count = co_await std::move(counting);
  co_return static_cast<int>(count);
}

QCoro::Task<std::optional<std::string>> SyncRunner::meta(std::string key) {
  // The job runs on the database worker, so it takes the store's address and its own copy of the
  // key and touches no other member of the runner.
  auto reading = parts_.database.run([store = &store_, key](SqlSession& s) { return store->getMeta(s, key); });
  co_return co_await std::move(reading);
}

QCoro::Task<void> SyncRunner::setMeta(std::string key, std::optional<std::string> value) {
  auto writing =
      parts_.database.run([store = &store_, key, value](SqlSession& s) { store->setMeta(s, key, value); });
  co_await std::move(writing);
}

QCoro::Task<void> SyncRunner::refreshPending() {
  try {
    const int pending = co_await scope_.await([&] { return outboxCount(); });
    // withPending copies status_ after the count has arrived, so a state set while the database
    // was read is kept.
    setStatus(withPending(pending));
  } catch (const std::exception&) {
    // The next change or cycle counts again.
  }
}

// ---- lifecycle ----

QCoro::Task<void> SyncRunner::start() {
  if (started_) co_return;
  // Set before the first wait, so a second call made meanwhile returns at once, without waiting
  // for the first to finish.
  started_ = true;
  co_await scope_.await([&] { return parts_.engine.start(); });
  co_await scope_.await([&] { return loadState(); });
  co_await scope_.await([&] { return purgeOldParked(); });
  applier_.markParkedDirty();
  parts_.adapters.attach(SyncHooks{&parts_.engine.clock(), &parts_.engine.outbox()});
  if (parts_.settings) co_await scope_.await([&] { return parts_.settings->attach(); });
  // The queued connection runs the handler from the event loop, not inside the code that emitted
  // the signal.
  outboxConnection_ = QObject::connect(&parts_.engine.outbox(), &OutboxReader::changed, this,
                                       [this] { onOutboxChanged(); }, Qt::QueuedConnection);
  sessionSubscription_ = parts_.account.watchUser([this](const std::optional<std::string>& userId) {
    startTask(onSessionChanged(userId));
  });
  // Handles the user signed in right now. If the watcher has already reported the same one, the
  // repeat check in onSessionChanged makes this call wait for that handling instead of doing it
  // twice.
  co_await scope_.await([&] { return onSessionChanged(parts_.account.currentUserId()); });
}

QCoro::Task<void> SyncRunner::loadState() {
  auto reading = parts_.database.run([store = &store_](SqlSession& s) {
    return LoadedState{store->getMeta(s, "cursor"), store->getMeta(s, "last_sync_at"), store->outboxCount(s)};
  });
  const LoadedState loaded = co_await std::move(reading);
  // A missing or unreadable cursor counts as 0, the value handleUser also gives data that gets a
  // new owner.
  cursor_ = parsedInteger(loaded.cursor).value_or(0);
  SyncStatus next = withPending(static_cast<int>(loaded.pending));
  if (const auto last = parsedInteger(loaded.lastSyncAt)) {
    next.lastSyncAt = Clock::TimePoint(std::chrono::milliseconds(*last));
  }
  setStatus(next);
}

QCoro::Task<void> SyncRunner::purgeOldParked() {
  const std::int64_t now = parts_.clock.nowMs();
  // Noted before the attempt, so a purge that fails is not repeated by every cycle; cycleSteps
  // looks at this time.
  lastParkedPurgeMs_ = now;
  try {
    // The cutoff is 7776000000 ms, or 90 days, before now.
    auto purging = parts_.database.run(
        [store = &store_, cutoff = now - kParkedMaxAgeMs](SqlSession& s) { return store->purgeParkedBefore(s, cutoff); });
    const int purged = co_await std::move(purging);
    if (purged > 0) SyncLog::log("parked_purged", {{"records", std::to_string(purged)}});
  } catch (const std::exception&) {
    // Tried again a day later.
  }
}

QCoro::Task<void> SyncRunner::stop() {
  if (!started_) co_return;
  // Cleared first: from here requestCycle returns early, scheduleRetry sets no timer, queued
  // session changes do nothing and setStatus holds the state at off.
  started_ = false;
  QObject::disconnect(outboxConnection_);
  sessionSubscription_.reset();
  cancelTimers();
  feed_->stop();
  // The work under way ends first: the clock it stamped is saved below, and
  // once stop has returned nothing of this runner reaches the database, the
  // engine or the service any more, so its owner may close and free them.
  co_await scope_.await([&] { return settle(); });
  // Done a second time because a handleUser already past its checks when the stop began can still
  // start the feed while settle waits.
  cancelTimers();
  feed_->stop();
  // lastSessionUserId_ is kept, but with this flag down the next start handles the same user again
  // instead of taking it for a repeat.
  sessionSeen_ = false;
  userId_.reset();
  pendingSwitch_.reset();
  discardConfirmedFor_.reset();
  clearFailed_ = false;
  co_await scope_.await([&] { return parts_.engine.saveClock(); });
  SyncStatus next = status_;
  next.state = SyncState::off;
  next.realtime = false;
  next.error.reset();
  setStatus(next);
}

// Must not be awaited from a task begun by startTask, which would then wait for its own end.
QCoro::Task<void> SyncRunner::settle() {
  auto settling = tasks_.settled();
  co_await std::move(settling);
}

void SyncRunner::startTask(QCoro::Task<void> task) { tasks_.start(endsQuietly(std::move(task)), "sync"); }

void SyncRunner::wake() {
  if (!started_ || !parts_.account.currentUserId()) return;
  // The feed is left alone while blocked, but a cycle is requested all the same, because
  // requestCycle is where a failed clearing gets its next try.
  if (!isBlocked()) feed_->reconnectNow();
  startTask(requestCycle());
}

bool SyncRunner::isBlocked() const {
  // The last comparison holds cycles back from the moment the account changes until handleUser has
  // accepted the new user. With nobody signed in both sides are empty and it does not block, so
  // callers check currentUserId as well.
  return signingOut_ || pendingSwitch_.has_value() || clearFailed_ || parts_.account.currentUserId() != userId_;
}

// ---- session changes ----

QCoro::Task<void> SyncRunner::onSessionChanged(std::optional<std::string> userId, bool force) {
  if (!force && sessionSeen_ && userId == lastSessionUserId_) {
    if (sessionTail_) {
      // Waits on a copy, because a newer session change may replace sessionTail_ meanwhile.
      const SharedOutcome<bool> tail = *sessionTail_;
      co_await tail.wait();
    }
    co_return;
  }
  sessionSeen_ = true;
  lastSessionUserId_ = userId;
  // The old tail is taken before the new one replaces it, so each change waits for the one before.
  // For sign-in A, sign-out, sign-in B, the link for B begins only after the sign-out has been
  // handled.
  std::optional<SharedOutcome<bool>> previous = sessionTail_;
  SharedOutcome<bool> mine;
  sessionTail_ = mine;
  startTask(chainLink(std::move(previous), mine, std::move(userId)));
  co_await mine.wait();
}

QCoro::Task<void> SyncRunner::chainLink(std::optional<SharedOutcome<bool>> previous, SharedOutcome<bool> mine,
                                        std::optional<std::string> userId) {
  if (previous) co_await previous->wait();
  try {
    co_await scope_.await([&] { return handleSessionChange(userId); });
  } catch (const std::exception&) {
    // handleSessionChange reports its own failures.
  }
  // Reached after a failed change too, so one failure does not hold up the links behind it.
  mine.settle(true);
}

QCoro::Task<void> SyncRunner::handleSessionChange(std::optional<std::string> userId) {
  if (!started_) co_return;
  std::exception_ptr failure;
  try {
    // Blocks new cycles while a signed-in user is being handled, since currentUserId no longer
    // matches.
    userId_.reset();
    if (!userId) {
      pendingSwitch_.reset();
      discardConfirmedFor_.reset();
      feed_->stop();
      cancelTimers();
      // A clear that an earlier run left unfinished goes on signed out too,
      // so an account's data never stays behind; a sign-out under way
      // clears by itself.
      if (!signingOut_) {
        const bool resumed = co_await scope_.await([&] { return resumePendingClear(); });
        // failClear has already published its error, which the signed-out status below would
        // overwrite.
        if (!resumed) co_return;
      }
      const int pending = co_await scope_.await([&] { return outboxCount(); });
      SyncStatus next = withPending(pending);
      next.state = SyncState::signedOut;
      next.realtime = false;
      next.error.reset();
      setStatus(next);
      co_return;
    }
    co_await scope_.await([&] { return handleUser(*userId); });
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const std::string type = typeNameOf(failure);
  SyncLog::log("session_failed", {{"type", type}});
  SyncStatus next = status_;
  next.state = SyncState::error;
  next.error = SyncError{"internal", type, std::nullopt};
  setStatus(next);
}

// Returns true when no clearing was marked or the marked one has now succeeded. On false the
// runner is already in the failed state, and callers must go no further.
QCoro::Task<bool> SyncRunner::resumePendingClear() {
  const std::optional<std::string> clearPending = co_await scope_.await([&] { return meta("clear_pending"); });
  if (!clearPending) co_return true;
  SyncLog::log("clear_resumed");
  co_await scope_.await([&] { return quiesce(); });
  const bool cleared = co_await scope_.await([&] { return clearLocalData(); });
  if (!cleared) failClear();
  co_return cleared;
}

QCoro::Task<void> SyncRunner::handleUser(std::string userId) {
  const bool resumed = co_await scope_.await([&] { return resumePendingClear(); });
  if (!resumed) co_return;
  std::optional<std::string> owner = co_await scope_.await([&] { return ownerUserId(); });
  // Data of another account is replaced at once only if nothing would be lost or the user agreed.
  // With owner A, 3 unsent and B signing in, the switch waits for an answer; with 0 unsent, or a
  // confirmation stored for B, the data is cleared.
  if (owner && *owner != userId) {
    const int unsent = co_await scope_.await([&] { return unsentCount(); });
    if (unsent > 0 && discardConfirmedFor_ != userId) {
      pendingSwitch_ = PendingAccountSwitch{unsent};
      cancelTimers();
      feed_->stop();
      SyncStatus next = withPending(unsent);
      next.state = SyncState::accountSwitchPending;
      next.realtime = false;
      next.error.reset();
      setStatus(next);
      SyncLog::log("account_switch_pending", {{"unsent", std::to_string(unsent)}});
      co_return;
    }
    SyncLog::log("account_switch", {{"discarded", std::to_string(unsent)}});
    // The running cycle must end before the clearing, or it could write the old account's records
    // into the emptied database.
    co_await scope_.await([&] { return quiesce(); });
    const bool cleared = co_await scope_.await([&] { return clearLocalData(); });
    if (!cleared) {
      failClear();
      co_return;
    }
    // The cleared data has no owner now, which sends it through the same claim as data that never
    // had one.
    owner.reset();
  }
  pendingSwitch_.reset();
  discardConfirmedFor_.reset();
  if (!owner) {
    cursor_ = 0;
    // One transaction, so the new owner is never stored without the matching cursor and first-sync
    // marks.
    auto owning = parts_.database.transaction([store = &store_, userId](SqlSession& s) {
      store->setMeta(s, "cursor", "0");
      store->setMeta(s, "first_sync_done", std::nullopt);
      store->setMeta(s, "settings_adopt", "1");
      store->setMeta(s, "owner_user_id", userId);
    });
    co_await scope_.await([&] { return std::move(owning); });
    SyncLog::log("owner_set");
  }
  // Lifts the block, so it has to come before the feed and the cycle request below; isBlocked
  // would otherwise turn the request away.
  userId_ = userId;
  const int pending = co_await scope_.await([&] { return outboxCount(); });
  SyncStatus next = withPending(pending);
  // Also leaves needsUpdate, in which requestCycle refuses to run.
  next.state = SyncState::idle;
  next.error.reset();
  setStatus(next);
  feed_->start();
  startTask(requestCycle());
}

// ---- cycles ----

QCoro::Task<void> SyncRunner::requestCycle() {
  if (!started_ || !parts_.account.currentUserId() || status_.state == SyncState::needsUpdate) co_return;
  if (clearFailed_ && !signingOut_) {
    // Forced, because the user has not changed and a plain call would be ignored as a repeat. No
    // cycle is requested here: once the clearing succeeds for a signed-in user, handleUser
    // requests one.
    co_await scope_.await([&] { return onSessionChanged(parts_.account.currentUserId(), true); });
    co_return;
  }
  if (isBlocked()) co_return;
  if (!running_) {
    const SharedOutcome<bool> done = startCycle();
    co_await done.wait();
    co_return;
  }
  // The running cycle may already be past the step that would have seen the caller's change, so
  // the caller waits for the next one. All requests made during one run share the same followUp_
  // outcome.
  rerunRequested_ = true;
  if (!followUp_) followUp_.emplace();
  const SharedOutcome<bool> followUp = *followUp_;
  co_await followUp.wait();
}

SharedOutcome<bool> SyncRunner::startCycle() {
  // Takes over those who waited for a follow-up, since this cycle is the one they wait for.
  // Requests during this cycle then create a fresh outcome.
  std::optional<SharedOutcome<bool>> waiters = std::exchange(followUp_, std::nullopt);
  SharedOutcome<bool> done;
  // Set before the task starts, so any request from now on becomes a follow-up and no second cycle
  // starts beside this one.
  running_ = done;
  startTask(runAndFinish(done, std::move(waiters)));
  return done;
}

QCoro::Task<void> SyncRunner::runAndFinish(SharedOutcome<bool> done, std::optional<SharedOutcome<bool>> waiters) {
  try {
    co_await scope_.await([&] { return runCycle(); });
  } catch (const ScopeEnded&) {
    // The runner went during the cycle: those who wait for it end as well,
    // instead of waiting for ever.
    done.fail(std::current_exception());
    if (waiters) waiters->fail(std::current_exception());
    throw;
  }
  // Cleared before the outcome settles, so those who resume find no cycle running.
  running_.reset();
  // With the cursor moved to 43 by this cycle, an announced 43 asks for nothing while 45 asks for
  // another run. The exchange resets the mark for the next cycle.
  if (std::exchange(announcedDuringCycle_, 0) > cursor_) rerunRequested_ = true;
  done.settle(true);
  if (waiters) waiters->settle(true);
  if (!rerunRequested_) co_return;
  rerunRequested_ = false;
  // A newer server schema stops syncing, follow-ups included.
  if (started_ && parts_.account.currentUserId() && !isBlocked() && status_.state != SyncState::needsUpdate) {
    // Starts the follow-up from the event loop, after this task has had the chance to end. By then
    // the runner may have stopped, or another request may have started a cycle, so both are
    // checked again. Qt drops the call if the runner is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!started_) {
            releaseFollowUp();
          } else if (!running_) {
            startCycle();
          } else {
            rerunRequested_ = true;
          }
        },
        Qt::QueuedConnection);
    co_return;
  }
  // No follow-up will run, so its waiters are let go as finished. A completed requestCycle
  // therefore does not prove that a sync took place; the status tells that.
  releaseFollowUp();
}

void SyncRunner::releaseFollowUp() {
  if (!followUp_) return;
  SharedOutcome<bool> followUp = *followUp_;
  // Cleared before settling, so a waiter that resumes and asks again gets a new outcome.
  followUp_.reset();
  followUp.settle(true);
}

// Must not be awaited from inside a cycle, which would wait for itself. It does not prevent a
// later cycle; callers rely on isBlocked for that.
QCoro::Task<void> SyncRunner::quiesce() {
  cancelTimers();
  if (running_) {
    const SharedOutcome<bool> running = *running_;
    co_await running.wait();
  }
}

void SyncRunner::cancelTimers() {
  debounceTimer_.reset();
  retryTimer_.reset();
}

bool SyncRunner::retryScheduled() const { return retryTimer_ && retryTimer_->isActive(); }
bool SyncRunner::debounceScheduled() const { return debounceTimer_ && debounceTimer_->isActive(); }

QCoro::Task<void> SyncRunner::runCycle() {
  // This cycle takes the place of a retry still waiting for its time.
  retryTimer_.reset();
  cycleError_.reset();
  SyncStatus syncing = status_;
  syncing.state = SyncState::syncing;
  syncing.error.reset();
  setStatus(syncing);
  std::exception_ptr failure;
  try {
    co_await scope_.await([&] { return cycleSteps(); });
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) {
    cycleFailed(failure);
    co_return;
  }
  const Clock::TimePoint now = parts_.clock.now();
  // Fallback if the count below fails. The sync itself has succeeded by then, so a database error
  // here is recorded and does not turn the cycle into a failed one.
  int pending = status_.pending;
  try {
    co_await scope_.await([&] { return setMeta("last_sync_at", std::to_string(now.time_since_epoch().count())); });
    pending = co_await scope_.await([&] { return outboxCount(); });
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
  }
  // The next failure starts again from the shortest wait.
  retryDelay_ = std::chrono::milliseconds(0);
  SyncStatus idle = withPending(pending);
  idle.state = SyncState::idle;
  idle.lastSyncAt = now;
  // An error noted along the way without ending the cycle is shown together with the idle state.
  idle.error = cycleError_;
  setStatus(idle);
  // Started as its own task, so the cycle ends without waiting for this work.
  if (parts_.afterSync) startTask(afterSync());
}

QCoro::Task<void> SyncRunner::afterSync() {
  if (!parts_.afterSync) co_return;
  // A call made during a run joins it and does not start another afterwards.
  if (afterSyncRunning_) {
    const SharedOutcome<bool> running = *afterSyncRunning_;
    co_await running.wait();
    co_return;
  }
  SharedOutcome<bool> mine;
  afterSyncRunning_ = mine;
  try {
    co_await scope_.await([&] { return parts_.afterSync(); });
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
  }
  afterSyncRunning_.reset();
  mine.settle(true);
}

// The steps run strictly in turn, and an exception from one skips the rest and reaches cycleFailed
// through runCycle.
QCoro::Task<void> SyncRunner::cycleSteps() {
  co_await scope_.await([&] { return enqueueFirstSync(); });
  co_await scope_.await([&] { return push(); });
  co_await scope_.await([&] { return pull(); });
  co_await scope_.await([&] { return tombstoneOrphans(); });
  co_await scope_.await([&] { return adoptSettings(); });
  if (!lastParkedPurgeMs_ || parts_.clock.nowMs() - *lastParkedPurgeMs_ >= kParkedPurgeEveryMs) {
    co_await scope_.await([&] { return purgeOldParked(); });
  }
}

// Turns the exception into a status and decides on a retry. The general handler must stay last, or
// it would take the cases above it. Lost sessions and a needed update set no timer and wait for an
// outside event.
void SyncRunner::cycleFailed(std::exception_ptr failure) {
  SyncStatus next = status_;
  try {
    std::rethrow_exception(failure);
  } catch (const NotAuthenticatedException&) {
    next.state = SyncState::signedOut;
    next.realtime = false;
    setStatus(next);
  } catch (const SyncSessionLostException& error) {
    SyncLog::log("cycle_session_lost", {{"reason", error.reason()}});
    next.state = SyncState::signedOut;
    next.realtime = false;
    next.error = SyncError{"session_lost", error.reason(), std::nullopt};
    setStatus(next);
  } catch (const SyncNetworkException& error) {
    SyncLog::log("cycle_offline", {{"reason", error.kind()}});
    next.state = SyncState::offline;
    next.error = SyncError{"network", error.kind(), std::nullopt};
    setStatus(next);
    scheduleRetry(std::nullopt);
  } catch (const SyncApiException& error) {
    SyncLog::log("cycle_rejected", {{"status", std::to_string(error.status())}, {"message", error.message()}});
    next.state = SyncState::error;
    next.error = SyncError{"api", error.message(), error.status()};
    setStatus(next);
    // Too many requests and server errors are retried, so a 503 with a retry-after of 30 waits 30
    // s; a 404 sets no timer.
    if (error.status() == 429 || error.status() >= 500) {
      std::optional<std::chrono::milliseconds> after;
      if (error.retryAfterSeconds()) after = std::chrono::seconds(*error.retryAfterSeconds());
      scheduleRetry(after);
    }
  } catch (const SyncSchemaNewerError&) {
    SyncLog::log("needs_update", {{"schema", std::to_string(SyncChange::kSchemaVersion)}});
    next.state = SyncState::needsUpdate;
    next.error.reset();
    setStatus(next);
    // Cycles no longer refresh the count in this state, so it is read once here.
    startTask(refreshPending());
  } catch (const std::exception& error) {
    const std::string type = DiagnosticLog::typeName(error);
    SyncLog::log("cycle_failed", {{"type", type}});
    next.state = SyncState::error;
    next.error = SyncError{"internal", type, std::nullopt};
    setStatus(next);
    scheduleRetry(std::nullopt);
  }
}

void SyncRunner::scheduleRetry(std::optional<std::chrono::milliseconds> retryAfter) {
  if (!started_ || isBlocked()) return;
  if (retryAfter) {
    // The server's wait is taken as it is, even above 60 s, and is the base for the next doubling:
    // after 20 s, a failure without such a value waits 40 s.
    retryDelay_ = *retryAfter;
  } else {
    // From 0 the waits run 2, 4, 8, 16 and 32 s; the next doubling gives 64 s and is cut to 60 s.
    retryDelay_ = retryDelay_.count() == 0 ? kFirstRetry : retryDelay_ * 2;
    if (retryDelay_ > kLongestRetry) retryDelay_ = kLongestRetry;
  }
  retryTimer_ = parts_.timers.start(retryDelay_, [this] { startTask(requestCycle()); });
}

void SyncRunner::onOutboxChanged() {
  if (started_ && parts_.account.currentUserId() && !isBlocked()) {
    // Each change replaces the timer and so restarts the wait: changes at 0, 1 and 1.5 s lead to
    // one request at 3.5 s.
    debounceTimer_ = parts_.timers.start(kOutboxDebounce, [this] { startTask(requestCycle()); });
  }
  startTask(refreshPending());
}

void SyncRunner::failClear() {
  // Keeps the runner blocked with no timer of its own; the next requestCycle, for instance from
  // wake, tries the clearing again.
  clearFailed_ = true;
  cancelTimers();
  feed_->stop();
  SyncStatus next = status_;
  next.state = SyncState::error;
  next.error = SyncError{"clear_failed", std::nullopt, std::nullopt};
  next.realtime = false;
  setStatus(next);
}

// ---- feed ----

void SyncRunner::onFeedHello(const FeedMessage& message) {
  if (message.maxSchemaVersion > SyncChange::kSchemaVersion) {
    SyncStatus next = status_;
    next.state = SyncState::needsUpdate;
    setStatus(next);
    return;
  }
  // Catches up on changes made while the feed was not connected. During a cycle the request
  // becomes a follow-up.
  if (message.seq > cursor_) startTask(requestCycle());
}

void SyncRunner::onFeedChanged(const FeedMessage& message) {
  // During a cycle the announcement may be of this computer's own push,
  // whose reply moves the cursor: decided when the cycle ends.
  if (running_) {
    announcedDuringCycle_ = std::max(announcedDuringCycle_, message.seq);
    return;
  }
  if (message.seq > cursor_) startTask(requestCycle());
}

}  // namespace vellumo
