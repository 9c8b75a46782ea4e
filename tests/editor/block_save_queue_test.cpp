// The block save queue with a manual clock: 500 ms after the last change, at
// most 2 s after the first unsaved one, at once when a batch asks for it;
// coalescing per block; one save at a time; the status machine; put-back
// after a failed save; dispose.
#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>

#include "editor/engine/block_save_queue.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// Drives a BlockSaveQueue against a fake store and a hand-moved clock, and checks what it saves,
// when it saves and which statuses it reports. Batches go in through queue.add; the queue calls
// the FakeStore operation, which records the change set with the clock's time and, while hold is
// set, stays suspended until releaseFirst resumes it. Time moves through timers.advance, so the
// expected milliseconds are exact. A test that holds saves has to release them or turn hold off
// before it waits for a flush to end. Saved sets are compared as short lines from uidsOf, statuses
// as the names the fixture collects.
BlockDraft draft(const std::string& uid, const std::string& text = "t") {
  BlockDraft d;
  d.uid = uid;
  d.pageUid = "page";
  d.type = "paragraph";
  d.text = BlockText({TextRun(text)});
  return d;
}

// Keeps the order of the list. Unless a test passes flushNow, the batch waits for the queue's
// timers or an explicit flush.
BlockChangeBatch upserts(std::initializer_list<BlockDraft> drafts, bool flushNow = false) {
  BlockChangeBatch batch;
  for (const auto& d : drafts) batch.changes.emplace_back(BlockUpsert{d});
  batch.flushNow = flushNow;
  return batch;
}
BlockChangeBatch deletes(std::initializer_list<std::string> uids, bool flushNow = false) {
  BlockChangeBatch batch;
  for (const auto& uid : uids) batch.changes.emplace_back(BlockDelete{uid});
  batch.flushNow = flushNow;
  return batch;
}

// A save operation that records every call; a held save ends when the test
// releases it, a failing one throws.
class FakeStore {
 public:
  struct Call {
    BlockChanges changes;
    std::int64_t atMs;
  };
  // One held save: releaseFirst writes fail and resumes waiter, and the save reads fail once it
  // runs again.
  struct Release {
    std::coroutine_handle<> waiter;
    bool fail = false;
  };
  struct Wait {
    Release& release;
    // Not being ready makes the save suspend here each time, which hands control back to the queue
    // with the save still running.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { release.waiter = h; }
    void await_resume() const noexcept {}
  };

  explicit FakeStore(testing::ManualClock& clock) : clock_(clock) {}

  // The returned lambda is a coroutine that works through a plain pointer to this store, so the
  // store has to outlive the queue that holds the operation.
  BlockSaveQueue::SaveOperation operation() {
    return [this](BlockChanges changes) -> QCoro::Task<void> {
      // Recorded before the save can suspend, so a test can look at the call, its changes and its
      // time while the save is still held.
      calls.push_back({std::move(changes), clock_.nowMs()});
      ++running;
      maxRunning = std::max(maxRunning, running);
      bool fail = failNext;
      failNext = false;
      if (hold) {
        held.push_back(std::make_unique<Release>());
        // The reference survives growth of held: the vector moves its pointers, not the Release
        // they own.
        Release& release = *held.back();
        co_await Wait{release};
        // Read after the resume, so the outcome is decided by the test at the moment it releases
        // the save.
        fail = fail || release.fail;
      }
      // Counted down before the throw; otherwise a failed save would still count as running and
      // falsify maxRunning for the saves after it.
      --running;
      if (fail) throw std::runtime_error("write");
    };
  }
  void releaseFirst(bool fail = false) {
    // The entry leaves the list before the resume, because ending this save can start the next one
    // inside the same call, and that one adds its own entry. The local pointer keeps the Release
    // alive while the save still reads fail from it.
    auto release = std::move(held.front());
    held.erase(held.begin());
    release->fail = fail;
    release->waiter.resume();
  }

  std::vector<Call> calls;
  std::vector<std::unique_ptr<Release>> held;
  bool hold = false;
  bool failNext = false;
  int running = 0;
  int maxRunning = 0;

 private:
  testing::ManualClock& clock_;
};

// Puts upserts before deletes, so expected lists follow that grouping and not the order of adding.
// An upsert of "a" with text "t" reads U a [{"t":"t"}], a delete of "b" reads D b.
std::vector<std::string> uidsOf(const BlockChanges& changes) {
  std::vector<std::string> out;
  for (const auto& d : changes.upserted) out.push_back("U " + d.uid + " " + d.text.toJsonText());
  for (const auto& uid : changes.removed) out.push_back("D " + uid);
  return out;
}

class BlockSaveQueueTest : public ::testing::Test {
 protected:
  BlockSaveQueueTest() {
    statusWatch = queue.watchStatus([this](SaveStatus s) { statuses.emplace_back(saveStatusName(s)); });
  }
  std::int64_t sinceStart(std::int64_t ms) const { return ms - startMs; }

  // The order of these members matters: startMs, timers and store are built from clock, and queue
  // from store and timers. On teardown statusWatch goes first, before the statuses its callback
  // appends to, and store goes after queue.
  testing::ManualClock clock;
  std::int64_t startMs = clock.nowMs();
  testing::ManualTimerSource timers{clock};
  FakeStore store{clock};
  BlockSaveQueue queue{"page", store.operation(), timers};
  std::vector<std::string> statuses;
  ChangeStream<SaveStatus>::Subscription statusWatch;
};

TEST_F(BlockSaveQueueTest, SavesHalfASecondAfterTheLastChangeAndAtMostTwoSecondsAfterTheFirst) {
  queue.add(upserts({draft("a")}));
  timers.advance(499ms);
  EXPECT_TRUE(store.calls.empty());
  timers.advance(1ms);
  ASSERT_EQ(store.calls.size(), 1u);
  EXPECT_EQ(sinceStart(store.calls[0].atMs), 500);

  // A change every 100 ms: saved 2 s after the first one, then a new 2 s.
  const std::int64_t first = clock.nowMs();
  // Changes come 100 ms apart, so the 500 ms of quiet are not reached inside the loop. The one at
  // 1900 ms is v19, which the save at 2000 ms carries; v20 starts a new wait that ends at 4000 ms.
  // The loop ends at 4500 ms with v40 to v44 unsaved, hence three calls in all.
  for (int i = 0; i < 45; ++i) {
    queue.add(upserts({draft("a", "v" + std::to_string(i))}));
    timers.advance(100ms);
  }
  ASSERT_EQ(store.calls.size(), 3u);
  EXPECT_EQ(store.calls[1].atMs - first, 2000);
  EXPECT_EQ(store.calls[2].atMs - store.calls[1].atMs, 2000);
  EXPECT_EQ(uidsOf(store.calls[1].changes), std::vector<std::string>{R"(U a [{"t":"v19"}])"});
}

TEST_F(BlockSaveQueueTest, KeepsOnlyTheLastChangeOfEachBlock) {
  struct Case {
    std::vector<BlockChangeBatch> batches;
    std::vector<std::string> saved;
  };
  const std::vector<Case> cases = {
      {{upserts({draft("a", "1")}), upserts({draft("b")}), upserts({draft("a", "2")})},
       {R"(U a [{"t":"2"}])", R"(U b [{"t":"t"}])"}},
      {{upserts({draft("a")}), deletes({"a"})}, {"D a"}},
      {{deletes({"a"}), upserts({draft("a", "back")})}, {R"(U a [{"t":"back"}])"}},
  };
  for (const auto& c : cases) {
    store.calls.clear();
    for (const auto& batch : c.batches) queue.add(batch);
    // Saves without moving the clock and leaves the queue empty, which the next case relies on
    // because all cases share one queue.
    awaitTask(queue.flush());
    ASSERT_EQ(store.calls.size(), 1u);
    EXPECT_EQ(uidsOf(store.calls[0].changes), c.saved);
  }
}

TEST_F(BlockSaveQueueTest, AFlushNowBatchSavesAtOnceAndStopsBothTimers) {
  queue.add(upserts({draft("a")}));
  // One timer runs from the last change, the other from the first unsaved one.
  EXPECT_EQ(timers.pendingCount(), 2u);
  queue.add(deletes({"b"}, /*flushNow=*/true));
  ASSERT_EQ(store.calls.size(), 1u);
  EXPECT_EQ(uidsOf(store.calls[0].changes), (std::vector<std::string>{R"(U a [{"t":"t"}])", "D b"}));
  EXPECT_EQ(timers.pendingCount(), 0u);
  // The store is not holding, so the whole save runs inside add and the status has reached "saved"
  // when add returns.
  EXPECT_EQ(statuses, (std::vector<std::string>{"pending", "saving", "saved"}));
}

TEST_F(BlockSaveQueueTest, ChangesDuringASaveWaitForTheNextOneAndSavesNeverOverlap) {
  store.hold = true;
  queue.add(upserts({draft("a", "1")}, true));
  ASSERT_EQ(store.calls.size(), 1u);
  EXPECT_EQ(queue.inFlightUids(), std::set<std::string>{"a"});
  queue.add(upserts({draft("a", "2")}, true));  // its flush waits for the running save
  EXPECT_EQ(queue.pendingUids(), std::set<std::string>{"a"});
  EXPECT_EQ(store.calls.size(), 1u);
  store.releaseFirst();
  // Ending the first save starts the waiting one before releaseFirst returns, without a timer. The
  // status goes from "pending" to "saving" again, with no "saved" in between, since newer work was
  // still waiting.
  ASSERT_EQ(store.calls.size(), 2u);
  EXPECT_EQ(uidsOf(store.calls[1].changes), std::vector<std::string>{R"(U a [{"t":"2"}])"});
  store.releaseFirst();
  EXPECT_EQ(store.maxRunning, 1);
  EXPECT_EQ(statuses, (std::vector<std::string>{"pending", "saving", "pending", "saving", "saved"}));
  EXPECT_EQ(queue.status(), SaveStatus::saved);
}

TEST_F(BlockSaveQueueTest, AFailedSavePutsItsWorkBackWithoutOverwritingNewerChanges) {
  store.hold = true;
  queue.add(BlockChangeBatch{{BlockUpsert{draft("a", "old")}, BlockUpsert{draft("b")}, BlockDelete{"c"},
                              BlockDelete{"d"}},
                             true});
  // During the failing save: a newer "a", "c" created again, "b" deleted.
  queue.add(BlockChangeBatch{{BlockUpsert{draft("a", "new")}, BlockUpsert{draft("c", "again")}, BlockDelete{"b"}}, false});
  store.releaseFirst(/*fail=*/true);
  EXPECT_EQ(queue.status(), SaveStatus::failed);
  // Merged uid by uid: "a" keeps its newer text, "b" stays deleted although the failed save held
  // an upsert of it, "c" stays an upsert although the save held its delete, and "d", untouched
  // since, comes back as a delete.
  EXPECT_EQ(queue.pendingUids(), (std::set<std::string>{"a", "b", "c", "d"}));
  // Later edits keep the status failed until a save succeeds.
  queue.add(upserts({draft("e")}));
  EXPECT_EQ(queue.status(), SaveStatus::failed);
  // With hold left on, the flush below would wait for a release that nobody gives.
  store.hold = false;
  awaitTask(queue.flush());
  ASSERT_EQ(store.calls.size(), 2u);
  EXPECT_EQ(uidsOf(store.calls[1].changes),
            (std::vector<std::string>{R"(U a [{"t":"new"}])", R"(U c [{"t":"again"}])", R"(U e [{"t":"t"}])", "D b",
                                      "D d"}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"pending", "saving", "pending", "failed", "saving", "saved"}));
}

TEST_F(BlockSaveQueueTest, WhatIsUnsavedIsTheRunningSaveWithTheWaitingChangesOverIt) {
  EXPECT_TRUE(queue.unsaved().empty());
  store.hold = true;
  queue.add(BlockChangeBatch{{BlockUpsert{draft("a", "1")}, BlockUpsert{draft("b", "1")}, BlockUpsert{draft("e", "1")},
                              BlockDelete{"c"}, BlockDelete{"f"}},
                             true});
  ASSERT_EQ(store.calls.size(), 1u);
  EXPECT_EQ(uidsOf(queue.unsaved()),
            (std::vector<std::string>{R"(U a [{"t":"1"}])", R"(U b [{"t":"1"}])", R"(U e [{"t":"1"}])", "D c", "D f"}));
  // During the save: a newer "a", "b" deleted, "c" made again, a new "d".
  queue.add(BlockChangeBatch{
      {BlockUpsert{draft("a", "2")}, BlockDelete{"b"}, BlockUpsert{draft("c", "again")}, BlockUpsert{draft("d")}}, false});
  // Of the running save, "e" and the delete of "f" are still current. The waiting changes replace
  // "a", turn "b" into a delete and "c" into an upsert, and add "d".
  const BlockChanges during = queue.unsaved();
  EXPECT_EQ(during.pageUid, "page");
  EXPECT_EQ(uidsOf(during), (std::vector<std::string>{R"(U e [{"t":"1"}])", R"(U a [{"t":"2"}])",
                                                      R"(U c [{"t":"again"}])", R"(U d [{"t":"t"}])", "D b", "D f"}));
  // Once the save ended only the waiting changes are left; a failed one
  // puts its work back where nothing newer took its place.
  store.releaseFirst(/*fail=*/true);
  EXPECT_EQ(uidsOf(queue.unsaved()), (std::vector<std::string>{R"(U a [{"t":"2"}])", R"(U c [{"t":"again"}])",
                                                                R"(U d [{"t":"t"}])", R"(U e [{"t":"1"}])", "D b", "D f"}));
  store.hold = false;
  awaitTask(queue.flush());
  EXPECT_TRUE(queue.unsaved().empty());
}

TEST_F(BlockSaveQueueTest, StatusFollowsTheTableOfTransitions) {
  struct Step {
    std::function<void()> act;
    SaveStatus expected;
  };
  // Holding keeps each save open, so a step can observe "saving" and a later one can choose how
  // the save ends.
  store.hold = true;
  // The steps build on each other. After "c" arrives during the first save, a successful release
  // still gives "pending", because "c" is unsaved; after the failed save the status stays failed
  // through "d" until the next save starts.
  const std::vector<Step> steps = {
      {[&] { queue.add(upserts({draft("a")})); }, SaveStatus::pending},
      {[&] { queue.add(upserts({draft("b")})); }, SaveStatus::pending},
      {[&] { timers.advance(500ms); }, SaveStatus::saving},
      {[&] { queue.add(upserts({draft("c")})); }, SaveStatus::pending},
      {[&] { store.releaseFirst(); }, SaveStatus::pending},
      {[&] { timers.advance(500ms); }, SaveStatus::saving},
      {[&] { store.releaseFirst(/*fail=*/true); }, SaveStatus::failed},
      {[&] { queue.add(upserts({draft("d")})); }, SaveStatus::failed},
      {[&] { timers.advance(500ms); }, SaveStatus::saving},
      {[&] { store.releaseFirst(); }, SaveStatus::saved},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].act();
    EXPECT_EQ(saveStatusName(queue.status()), saveStatusName(steps[i].expected)) << "step " << i;
  }
}

TEST_F(BlockSaveQueueTest, FlushWithNothingToDoAndDisposeWriteNothing) {
  awaitTask(queue.flush());
  EXPECT_TRUE(store.calls.empty());
  EXPECT_TRUE(statuses.empty());
  queue.add(upserts({draft("a")}));
  queue.dispose();
  // Longer than both waits, so a timer that had survived dispose would have fired. The later add
  // asks for an immediate save and still changes neither the store nor the status list.
  timers.advance(5s);
  queue.add(upserts({draft("b")}, true));
  EXPECT_TRUE(store.calls.empty());
  EXPECT_EQ(statuses, std::vector<std::string>{"pending"});
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace vellumo
