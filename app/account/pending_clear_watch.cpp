#include "account/pending_clear_watch.h"

#include "account/account_session.h"
#include "log/diagnostic_log.h"
#include "store/sync/local_data_reset.h"

namespace vellumo {

PendingClearWatch::PendingClearWatch(AccountSession& session, LocalDataClear& clear) : clear_(clear) {
  connect(&session, &AccountSession::userChanged, this, [this] { scope_.start(resume(), "sync"); });
  scope_.start(resume(), "sync");
}

QCoro::Task<void> PendingClearWatch::resume() {
  // One resume at a time; a change while one runs checks once more after it.
  if (running_) {
    again_ = true;
    co_return;
  }
  running_ = true;
  do {
    again_ = false;
    try {
      co_await scope_.await([&] { return clear_.resumeIfPending(); });
    } catch (const std::exception& error) {
      // Still marked: the next change tries again.
      DiagnosticLog::record("sync", error);
    }
  } while (again_);
  running_ = false;
}

}  // namespace vellumo
