/*
 * Reacts only to the edges in the stream of published statuses, a change into or out of syncing;
 * repeats in between leave the running trace and its noted count alone.
 */
#include "startup/sync_cycle_trace.h"

#include <utility>

#include "diagnostics/perf_span.h"
#include "diagnostics/perf_trace.h"
#include "sync/engine/sync_status.h"

namespace vellumo {

void SyncCycleTrace::onStatus(const SyncStatus& status) {
  const bool syncing = status.state == SyncState::syncing;
  // The flag is updated before any return, so each status is compared with the one before it.
  const bool wasSyncing = std::exchange(syncing_, syncing);
  if (syncing && !wasSyncing) {
    trace_ = start_ ? start_() : nullptr;
    waiting_ = status.pending;
    return;
  }
  if (!wasSyncing || syncing) return;
  const PerfOutcome outcome = status.state == SyncState::idle      ? PerfOutcome::ok
                              : status.state == SyncState::offline ? PerfOutcome::offline
                                                                   : PerfOutcome::error;
  if (trace_) trace_->finish(outcome, {{PerfAttribute::recordsBucket, countBucket(waiting_)}});
  trace_.reset();
}

}  // namespace vellumo
