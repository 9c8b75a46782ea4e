// RemoteApplyJobs: applies a page of pulled or snapshot records as a
// series of short database jobs, so that an editor's save queued meanwhile
// waits for one short job at most, never for the whole page.
//
// Each job applies records for the applier's time budget
// (RemoteApplier::applySlice) and commits them; the full-text merges that
// job held back follow as jobs of their own (BulkWriteUpkeep::step, as
// large as MergePace allows) before the next records. The caller's `last`
// (the pull saving its cursor) runs in the transaction of the job that
// applies the page's last record, so the cursor never moves past records
// that are not stored; after a crash the page is pulled again and what was
// applied is skipped as known. The parked records the page frees are
// applied in the same jobs, by time too, and in jobs of their own after
// the page's last record. Before each job the jobs wait, with the worker
// free, while the write-ahead log is long (AppDatabase::awaitShortLog).
#pragma once

#include <QCoroTask>

#include <functional>
#include <vector>

#include "sync/apply/remote_applier.h"

namespace vellumo {

class AppDatabase;
class MergePace;
class OutboxReader;
class SqlSession;

class RemoteApplyJobs {
 public:
  // Borrows all four: they must outlive every apply() in progress.
  RemoteApplyJobs(AppDatabase& database, RemoteApplier& applier, OutboxReader& outbox, MergePace& merges);
  RemoteApplyJobs(const RemoteApplyJobs&) = delete;
  RemoteApplyJobs& operator=(const RemoteApplyJobs&) = delete;

  // Applies `changes` in order; outcomes one per record, effects and the
  // parked count summed over the jobs. A failing job ends the apply with
  // its error: the jobs before it stay committed, `last` has not run.
  QCoro::Task<PageApplyResult> apply(std::vector<SyncChange> changes, std::function<void(SqlSession&)> last = {});

  // The merges a job held back (BulkWriteUpkeep), as short jobs of their
  // own, each as large as `merges` allows, until none is left. `merges`
  // must outlive the task.
  static QCoro::Task<void> catchUp(AppDatabase& database, MergePace& merges);

 private:
  AppDatabase* database_;
  RemoteApplier* applier_;
  OutboxReader* outbox_;
  MergePace* merges_;
};

}  // namespace vellumo
