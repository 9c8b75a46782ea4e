// BlockSaveQueue: the page's block changes, collected and written.
//
// Changes are kept per block (the last change of a block decides whether it
// is written or deleted) and handed to the save operation 500 ms after the
// last change, at most 2 s after the first unsaved one, or at once for a
// batch that asks for it. One save runs at a time; changes arriving during a
// save wait for the next one. A failed save puts its work back (never over
// newer changes), shows `failed` and is retried by the next save anything
// starts. The queue never touches the document or the database itself.
//
// Running saves hold the queue's state, not the queue: a save that ends
// after the queue is gone touches nothing of its owner.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "editor/engine/block_change.h"
#include "editor/engine/change_stream.h"
#include "editor/engine/save_status.h"
#include "platform/timer_source.h"
#include "store/write/save_blocks.h"

namespace vellumo {

class BlockSaveQueue {
 public:
  using SaveOperation = std::function<QCoro::Task<void>(BlockChanges)>;
  static constexpr std::chrono::milliseconds kDebounceDelay{500};
  static constexpr std::chrono::milliseconds kMaxWait{2000};

  // Borrows `timers`, which must outlive the queue.
  BlockSaveQueue(std::string pageUid, SaveOperation save, TimerSource& timers);
  ~BlockSaveQueue();
  BlockSaveQueue(const BlockSaveQueue&) = delete;
  BlockSaveQueue& operator=(const BlockSaveQueue&) = delete;

  const std::string& pageUid() const;
  // Records every batch of `stream` from now on, synchronously.
  void attach(ChangeStream<BlockChangeBatch>& stream);
  void add(const BlockChangeBatch& batch);
  // Completes once the work pending at the call has been handed to a save
  // and that save has ended; at once when there is nothing to do. Never
  // fails: a failure shows in the status.
  QCoro::Task<void> flush();

  SaveStatus status() const;
  [[nodiscard]] ChangeStream<SaveStatus>::Subscription watchStatus(std::function<void(SaveStatus)> listener);
  // Uids with unsaved changes, not counting the save that runs.
  std::set<std::string> pendingUids() const;
  // Uids of the save that runs now.
  std::set<std::string> inFlightUids() const;
  bool isSaving() const;
  // What the store may not hold yet: the changes of the save that runs,
  // with the changes waiting for the next save in their place (a block's
  // last change is the one given). Stored blocks with these applied are
  // the page as edited.
  BlockChanges unsaved() const;

  // Stops recording and the timers; the status no longer changes. Saves
  // nothing: flush first.
  void dispose();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vellumo
