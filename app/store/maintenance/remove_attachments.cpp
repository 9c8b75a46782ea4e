/*
 * Deletes orphan rows before sweeping files, so that the sweep already sees the rows that are
 * left.
 */
#include "store/maintenance/remove_attachments.h"

#include "log/diagnostic_log.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<int> RemoveAttachments::call() {
  auto body = [this](SqlSession& session) { return AttachmentStore(context_).deleteOrphans(session); };
  auto rows = unitOfWork_.transaction(std::move(body));
  // A failure held by the task is rethrown at the await, so the await has to stand inside the try.
  try {
    co_await std::move(rows);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  auto sweep = sweep_.sweep();
  const int removed = co_await std::move(sweep);
  co_return removed;
}

}  // namespace vellumo
