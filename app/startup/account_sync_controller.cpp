/*
 * Runs the upkeep around sync as coroutines bound to one scope. Starting sync leads to a purge,
 * and later callers share that outcome. Each data change restarts a timer, whose end starts the
 * cycle repair, the revision check and the notice to watchers as a tracked task, which stopping
 * waits for.
 */
#include "startup/account_sync_controller.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "account/tombstone_purge.h"
#include "attachments/attachment_availability.h"
#include "log/diagnostic_log.h"
#include "platform/timer_source.h"
#include "store/pages/page_tree.h"

namespace vellumo {

AccountSyncController::AccountSyncController(Parts parts) : parts_(parts) {}

AccountSyncController::~AccountSyncController() { quietTimer_.reset(); }

QCoro::Task<void> AccountSyncController::start(std::function<QCoro::Task<void>()> startSync) {
  if (starting_) {
    // The copy lives in this coroutine, so the wait does not depend on the member.
    const SharedOutcome<bool> started = *starting_;
    co_await started.wait();
    co_return;
  }
  SharedOutcome<bool> mine;
  // Set before the first suspension, so that a second call meanwhile joins this run instead of
  // starting sync again.
  starting_ = mine;
  try {
    co_await scope_.await([&] { return startSync(); });
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
  }
  co_await scope_.await([&] { return purgeTombstones(); });
  mine.settle(true);
}

QCoro::Task<void> AccountSyncController::purgeTombstones() {
  if (stopped_) co_return;
  co_await scope_.await([&] { return TombstonePurge::run(parts_.local, parts_.store, parts_.clock); });
}

int AccountSyncController::revisionNow() const { return parts_.revision ? parts_.revision->state().count : 0; }

void AccountSyncController::onDataChanged() {
  if (stopped_) return;
  revisionAtChange_ = revisionNow();
  // Replacing the timer drops the earlier wait: batches at 0, 300 and 600 ms lead to one run at
  // about 1100 ms.
  quietTimer_ = parts_.timers.start(kQuietDelay, scope_.bind([this] { tasks_.start(afterChanges(), "sync"); }));
}

Subscription AccountSyncController::listenRemoteChanges(std::function<void()> listener) {
  return remoteChanges_.add([listener = std::move(listener)](const RemoteChanges&) { listener(); });
}

QCoro::Task<void> AccountSyncController::afterChanges() {
  try {
    const std::vector<std::string> moved =
        co_await scope_.await([&] { return PageTree::repairCycles(parts_.database, parts_.pages); });
    for (std::size_t i = 0; i < moved.size(); ++i) DiagnosticLog::info("sync", "page_cycle_repaired");
    // If the count was 4 at the last batch and is 5 now, the views have already been told; only an
    // unchanged 4 is raised here.
    if (parts_.revision && revisionNow() == revisionAtChange_) parts_.revision->raise();
  } catch (const ScopeEnded&) {
    co_return;  // the controller went meanwhile
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
  }
  remoteChanges_.tell(RemoteChanges{});
}

QCoro::Task<void> AccountSyncController::stop() {
  // Set first, so that a change arriving while the tasks settle cannot start another timer.
  stopped_ = true;
  quietTimer_.reset();
  auto settling = tasks_.settled();
  co_await std::move(settling);
}

}  // namespace vellumo
