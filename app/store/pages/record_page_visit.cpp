/*
 * Upserts one row per page in page_visits through a labelled unit of work, and swallows a failed
 * write after awaiting it.
 */
#include "store/pages/record_page_visit.h"

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<void> RecordPageVisit::call(std::string pageUid) {
  // Read before the unit of work is started, so time spent waiting for the write does not shift
  // the stored time.
  const std::int64_t openedAt = pages_.clock().nowMs();
  auto task = unitOfWork_.runLabelled(page_labels::kPages, [pageUid = std::move(pageUid), openedAt](SqlSession& s) {
    s.execute(
        "INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?) "
        "ON CONFLICT (page_uid) DO UPDATE SET opened_at = excluded.opened_at",
        {pageUid, openedAt});
  });
  try {
    co_await task;
  } catch (const StoreWriteFailure&) {
    // Logged by the unit of work under the same area.
  } catch (const std::exception& error) {
    DiagnosticLog::record(page_labels::kPages, error);
  }
}

}  // namespace vellumo
