#include "sync/apply/remote_apply_jobs.h"

#include <memory>
#include <utility>

#include "store/engine/app_database.h"
#include "store/engine/merge_pace.h"
#include "store/engine/sql_session.h"

namespace vellumo {

RemoteApplyJobs::RemoteApplyJobs(AppDatabase& database, RemoteApplier& applier, OutboxReader& outbox,
                                 MergePace& merges)
    : database_(&database), applier_(&applier), outbox_(&outbox), merges_(&merges) {}

QCoro::Task<PageApplyResult> RemoteApplyJobs::apply(std::vector<SyncChange> changes,
                                                    std::function<void(SqlSession&)> last) {
  const auto records = std::make_shared<const std::vector<SyncChange>>(std::move(changes));
  const auto atEnd = std::make_shared<const std::function<void(SqlSession&)>>(std::move(last));
  AppDatabase* database = database_;
  PageApplyResult total;
  std::size_t done = 0;
  bool lastRan = false;
  // After the records, jobs of the parked pass alone until it has looked
  // at every record their parents may have freed.
  do {
    auto job = [applier = applier_, outbox = outbox_, records, atEnd, done, lastRan](SqlSession& s) {
      const std::span<const SyncChange> rest(records->begin() + static_cast<std::ptrdiff_t>(done), records->end());
      if (lastRan) return applier->applySlice(s, rest, *outbox);
      return applier->applySlice(s, rest, *outbox, *atEnd);
    };
    // A run of jobs leaves the checkpoints no pause to catch up in.
    auto logShort = database->awaitShortLog();
    co_await std::move(logShort);
    auto slice = database->run(std::move(job));
    PageApplyResult part = co_await std::move(slice);
    done += part.outcomes.size();
    lastRan = done == records->size();
    total.outcomes.insert(total.outcomes.end(), part.outcomes.begin(), part.outcomes.end());
    total.parkedApplied += part.parkedApplied;
    total.effects.merge(std::move(part.effects));
    auto upkeep = catchUp(*database, *merges_);
    co_await std::move(upkeep);
  } while (done < records->size() || applier_->hasParkedWork());
  co_return total;
}

QCoro::Task<void> RemoteApplyJobs::catchUp(AppDatabase& database, MergePace& merges) {
  for (;;) {
    // The steps of a large merge follow each other as the records' jobs do.
    auto logShort = database.awaitShortLog();
    co_await std::move(logShort);
    // The pace is the worker's alone: only these jobs touch it.
    auto step = database.run([pace = &merges](SqlSession& s) { return pace->step(s); });
    if (!co_await std::move(step)) break;
  }
}

}  // namespace vellumo
