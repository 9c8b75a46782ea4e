// The syncCycle trace read from the sync status: one trace per cycle, with
// the outcome of the state the cycle ended in and the bucket of the changes
// that waited when it began.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "diagnostics/perf_span.h"
#include "startup/sync_cycle_trace.h"
#include "sync/engine/sync_status.h"

namespace vellumo {
namespace {

// What one finished span was given; the order in the vector is the order in which the cycles
// ended.
struct Finished {
  PerfOutcome outcome;
  PerfAttributes attributes;
};

// Writes into a vector owned by the test, which must therefore outlive the span and the trace
// holding it. It records at finish() only, so a started cycle that never ends shows in the started
// count but not here.
class RecordingSpan final : public PerfSpan {
 public:
  explicit RecordingSpan(std::vector<Finished>& finished) : finished_(finished) {}
  std::shared_ptr<PerfSpan> child(PerfSegment) override { return NoopPerfSpan::instance(); }
  void finish(PerfOutcome outcome, const PerfAttributes& attributes) override {
    finished_.push_back({outcome, attributes});
  }

 private:
  std::vector<Finished>& finished_;
};

SyncStatus inState(SyncState state, int pending = 0) {
  SyncStatus status;
  status.state = state;
  status.pending = pending;
  return status;
}

TEST(SyncCycleTraceTest, EachCycleIsOneTraceWithTheOutcomeOfItsEnd) {
  struct Case {
    const char* name;
    std::vector<SyncStatus> statuses;
    int started;
    // Outcomes and buckets run in parallel, one of each per finished cycle.
    std::vector<PerfOutcome> outcomes;
    std::vector<CountBucket> buckets;
  };
  const Case cases[] = {
      {"syncing to idle is ok", {inState(SyncState::idle), inState(SyncState::syncing, 10), inState(SyncState::idle)},
       1, {PerfOutcome::ok}, {CountBucket::upTo10}},
      {"syncing to offline is offline", {inState(SyncState::syncing, 11), inState(SyncState::offline)}, 1,
       {PerfOutcome::offline}, {CountBucket::upTo100}},
      {"syncing to needsUpdate is an error", {inState(SyncState::syncing), inState(SyncState::needsUpdate)}, 1,
       {PerfOutcome::error}, {CountBucket::zero}},
      {"idle to offline traces nothing", {inState(SyncState::idle), inState(SyncState::offline)}, 0, {}, {}},
      {"a status within a cycle starts no second trace",
       {inState(SyncState::syncing, 3), inState(SyncState::syncing, 0), inState(SyncState::error),
        inState(SyncState::syncing, 200), inState(SyncState::idle)},
       2, {PerfOutcome::error, PerfOutcome::ok}, {CountBucket::upTo10, CountBucket::upTo1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Finished> finished;
    int started = 0;
    // The trace calls this once per cycle it begins, so the counter shows whether a repeated
    // syncing status wrongly opens another span.
    SyncCycleTrace trace([&] {
      ++started;
      return std::make_shared<RecordingSpan>(finished);
    });
    // In the last case the cycle begins with 3 waiting and then reports 0: its bucket stays
    // upTo10, from the 3. The later cycle begins with 200 and gets upTo1000.
    for (const SyncStatus& status : c.statuses) trace.onStatus(status);
    EXPECT_EQ(started, c.started);
    // Has to stop the case on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(finished.size(), c.outcomes.size());
    for (std::size_t i = 0; i < finished.size(); ++i) {
      EXPECT_EQ(finished[i].outcome, c.outcomes[i]);
      // at() throws when the attribute was not set, so a span finished without its bucket fails as
      // well.
      EXPECT_EQ(finished[i].attributes.at(PerfAttribute::recordsBucket), PerfValue(c.buckets[i]));
    }
  }
}

}  // namespace
}  // namespace vellumo
