/*
 * Gathers block changes by uid and writes them in batches, with one save running at a time. `add`
 * sorts changes into the waiting upserts or deletes, then arms two timers or starts a flush at
 * once; `flushState` waits for a running save, takes what is waiting and awaits the save
 * operation. Both work on a shared State, which a flush coroutine keeps alive by itself. The
 * status follows the same path: pending, saving, then saved or failed.
 */
#include "editor/engine/block_save_queue.h"

#include <coroutine>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/detached_task.h"

namespace vellumo {

struct BlockSaveQueue::State {
  std::string pageUid;
  SaveOperation save;
  TimerSource& timers;

  SaveStatus status = SaveStatus::saved;
  ChangeStream<SaveStatus> statusChanges;
  // Pending upserts in first-change order; `upsertIndex` finds a uid's slot.
  std::vector<std::optional<BlockDraft>> upserts;
  std::unordered_map<std::string, std::size_t> upsertIndex;
  std::vector<std::string> deletes;
  std::set<std::string> deleteSet;
  // Made at the first change and armed again by each later one.
  std::unique_ptr<ReusableTimer> debounce;
  std::unique_ptr<ReusableTimer> maxWait;
  bool inFlight = false;
  std::set<std::string> inFlightUids;
  BlockChanges inFlightChanges;  // the save that runs
  std::vector<std::coroutine_handle<>> waiters;
  // While this is set, new changes do not turn the status from failed to pending; a save that
  // succeeds clears it.
  bool lastSaveFailed = false;
  bool disposed = false;
  ChangeStream<BlockChangeBatch>::Subscription subscription;

  State(std::string uid, SaveOperation operation, TimerSource& source)
      : pageUid(std::move(uid)), save(std::move(operation)), timers(source) {}

  bool empty() const { return upsertIndex.empty() && deleteSet.empty(); }

  void stopTimers() {
    if (debounce) debounce->stop();
    if (maxWait) maxWait->stop();
  }

  void setStatus(SaveStatus next) {
    if (disposed || next == status) return;
    status = next;
    statusChanges.publish(next);
  }

  // A block changed again keeps its slot, so the order stays that of the first changes: A, B, A
  // gives A's second draft, then B.
  void putUpsert(const BlockDraft& draft) {
    if (auto it = upsertIndex.find(draft.uid); it != upsertIndex.end()) {
      upserts[it->second] = draft;
      return;
    }
    upsertIndex.emplace(draft.uid, upserts.size());
    upserts.emplace_back(draft);
  }
  void dropUpsert(const std::string& uid) {
    if (auto it = upsertIndex.find(uid); it != upsertIndex.end()) {
      // The slot is emptied, not erased, because erasing would shift the slots that `upsertIndex`
      // points at. `take` skips the holes.
      upserts[it->second].reset();
      upsertIndex.erase(it);
    }
  }
  void putDelete(const std::string& uid) {
    if (deleteSet.insert(uid).second) deletes.push_back(uid);
  }
  void dropDelete(const std::string& uid) {
    if (deleteSet.erase(uid) > 0) std::erase(deletes, uid);
  }

  BlockChanges take() {
    BlockChanges changes;
    changes.pageUid = pageUid;
    for (auto& draft : upserts) {
      if (draft) changes.upserted.push_back(std::move(*draft));
    }
    changes.removed.insert(deletes.begin(), deletes.end());
    upserts.clear();
    upsertIndex.clear();
    deletes.clear();
    deleteSet.clear();
    return changes;
  }

  // Failed work goes back only where nothing newer took its place.
  void putBack(const BlockChanges& failed) {
    // If the save of A fails while a delete of A waits, the old draft is dropped; putting it back
    // would undo the deletion.
    for (const auto& draft : failed.upserted) {
      if (!upsertIndex.contains(draft.uid) && !deleteSet.contains(draft.uid)) putUpsert(draft);
    }
    for (const auto& uid : failed.removed) {
      if (!upsertIndex.contains(uid)) putDelete(uid);
    }
  }

  struct SaveEnded {
    State& state;
    bool await_ready() const noexcept { return !state.inFlight; }
    void await_suspend(std::coroutine_handle<> waiter) { state.waiters.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  void endSave() {
    inFlight = false;
    inFlightUids.clear();
    inFlightChanges = {};
    // Moved out first: a resumed flush can start the next save at once, and the others then
    // suspend again, adding themselves to `waiters` while this loop runs.
    auto resume = std::move(waiters);
    waiters.clear();
    for (auto waiter : resume) waiter.resume();
  }
};

namespace {

QCoro::Task<void> flushState(std::shared_ptr<BlockSaveQueue::State> state) {
  state->stopTimers();
  while (state->inFlight) co_await BlockSaveQueue::State::SaveEnded{*state};
  if (state->empty()) co_return;
  // Kept in the state while the save runs, so that `unsaved` can still report it. `changes` refers
  // to it and is empty after `endSave`.
  state->inFlightChanges = state->take();
  const BlockChanges& changes = state->inFlightChanges;
  state->inFlight = true;
  for (const auto& draft : changes.upserted) state->inFlightUids.insert(draft.uid);
  state->inFlightUids.insert(changes.removed.begin(), changes.removed.end());
  state->setStatus(SaveStatus::saving);
  bool failed = false;
  try {
    co_await state->save(changes);
  } catch (...) {
    failed = true;  // the store has logged it; the status shows it
  }
  if (failed) {
    // Has to come before `endSave`, which clears the changes; a waiting flush then finds the work
    // back in the queue and tries it again.
    state->putBack(changes);
    state->lastSaveFailed = true;
    state->setStatus(SaveStatus::failed);
  } else {
    state->lastSaveFailed = false;
    state->setStatus(state->empty() ? SaveStatus::saved : SaveStatus::pending);
  }
  state->endSave();
}

void startFlush(const std::shared_ptr<BlockSaveQueue::State>& state) {
  // Runs on by itself; the task holds the state until it ends.
  startDetached(flushState(state), "blocks");
}

}  // namespace

BlockSaveQueue::BlockSaveQueue(std::string pageUid, SaveOperation save, TimerSource& timers)
    : state_(std::make_shared<State>(std::move(pageUid), std::move(save), timers)) {}

BlockSaveQueue::~BlockSaveQueue() { dispose(); }

const std::string& BlockSaveQueue::pageUid() const { return state_->pageUid; }

void BlockSaveQueue::attach(ChangeStream<BlockChangeBatch>& stream) {
  state_->subscription = stream.subscribe([this](const BlockChangeBatch& batch) { add(batch); });
}

void BlockSaveQueue::add(const BlockChangeBatch& batch) {
  State& state = *state_;
  if (state.disposed) return;
  for (const auto& change : batch.changes) {
    if (const auto* upsert = std::get_if<BlockUpsert>(&change)) {
      // A uid waits either as an upsert or as a delete, so each kind of change first cancels the
      // other: a delete followed by an upsert writes the block.
      state.dropDelete(upsert->draft.uid);
      state.putUpsert(upsert->draft);
    } else {
      const auto& uid = std::get<BlockDelete>(change).uid;
      state.dropUpsert(uid);
      state.putDelete(uid);
    }
  }
  if (state.empty() && !state.inFlight) return;
  if (!state.lastSaveFailed) state.setStatus(SaveStatus::pending);
  if (batch.flushNow) {
    startFlush(state_);
    return;
  }
  if (!state.debounce) {
    // A weak pointer, because the state owns the timers: a shared one in their callback would let
    // the state keep itself alive.
    std::weak_ptr<State> weak = state_;
    auto fire = [weak] {
      if (auto held = weak.lock(); held && !held->disposed) startFlush(held);
    };
    state.debounce = state.timers.reusable(fire);
    state.maxWait = state.timers.reusable(fire);
  }
  state.debounce->start(kDebounceDelay);
  // Not started again while it runs. With changes at 0, 400, 800, 1200 and 1600 ms the debounce
  // would fire at 2100 ms, but this one fires at 2000.
  if (!state.maxWait->isActive()) state.maxWait->start(kMaxWait);
}

QCoro::Task<void> BlockSaveQueue::flush() { return flushState(state_); }

SaveStatus BlockSaveQueue::status() const { return state_->status; }

ChangeStream<SaveStatus>::Subscription BlockSaveQueue::watchStatus(std::function<void(SaveStatus)> listener) {
  return state_->statusChanges.subscribe([listener = std::move(listener)](const SaveStatus& s) { listener(s); });
}

std::set<std::string> BlockSaveQueue::pendingUids() const {
  std::set<std::string> uids = state_->deleteSet;
  for (const auto& [uid, index] : state_->upsertIndex) uids.insert(uid);
  return uids;
}

std::set<std::string> BlockSaveQueue::inFlightUids() const { return state_->inFlightUids; }

bool BlockSaveQueue::isSaving() const { return state_->inFlight; }

BlockChanges BlockSaveQueue::unsaved() const {
  const State& state = *state_;
  BlockChanges out = state.inFlightChanges;
  out.pageUid = state.pageUid;
  const auto waiting = [&state](const std::string& uid) {
    return state.upsertIndex.contains(uid) || state.deleteSet.contains(uid);
  };
  // With A and B in the running save and a delete of A waiting, B's draft stays and A is given
  // only as removed.
  std::erase_if(out.upserted, [&](const BlockDraft& draft) { return waiting(draft.uid); });
  std::erase_if(out.removed, waiting);
  for (const auto& draft : state.upserts) {
    if (draft) out.upserted.push_back(*draft);
  }
  out.removed.insert(state.deletes.begin(), state.deletes.end());
  return out;
}

void BlockSaveQueue::dispose() {
  State& state = *state_;
  // The listener captured `this`, so it has to go before the queue does.
  state.subscription.reset();
  state.stopTimers();
  // A running save goes on to its end, but `setStatus` now does nothing and a timer callback
  // starts no flush.
  state.disposed = true;
  state.statusChanges.close();
}

}  // namespace vellumo
