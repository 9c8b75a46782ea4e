#include "startup/database_bound_services.h"

#include "log/diagnostic_log.h"
#include "startup/workspace.h"
#include "store/engine/app_database.h"
#include "store/write/sync_bookkeeping.h"

namespace vellumo {
namespace {

// The log area of a service reset that failed during a workspace swap.
constexpr const char* kResetArea = "workspace";

}  // namespace

DatabaseBoundServices::DatabaseBoundServices(ServiceLocator& locator, std::shared_ptr<CurrentWorkspace> workspace)
    : locator_(locator), workspace_(std::move(workspace)) {}

QCoro::Task<void> DatabaseBoundServices::reinitialise(Reason reason) {
  std::shared_ptr<Workspace> old = workspace_->replace();
  // Held for the whole step: a dependent's reset may reach the new one.
  const std::shared_ptr<Workspace> current = workspace_->get();

  for (const Reset& reset : dependents_) {
    // A reset that fails leaves that one service as it was; the rest still
    // go. The failure is logged.
    try {
      auto resetting = reset(locator_);
      co_await std::move(resetting);
    } catch (...) {
      DiagnosticLog::record(kResetArea, std::current_exception());
    }
  }

  if (reason == Reason::workspaceSwap) {
    auto reset = resetSyncBookkeeping(current->database());
    co_await std::move(reset);
  }

  if (!old) co_return;
  // Whoever still holds a part of the old workspace (a screen that outlived
  // the swap) must not reach the old file: its jobs queued so far finish,
  // later ones fail with DatabaseClosedError.
  try {
    // The old sync runner ends before its database closes (a swap stopped
    // it already; a migration retry did not).
    auto stopping = old->stopSync();
    co_await std::move(stopping);
  } catch (...) {
    DiagnosticLog::record(kResetArea, std::current_exception());
  }
  try {
    auto closing = old->database().closeQuietly();
    co_await std::move(closing);
  } catch (...) {
    DiagnosticLog::record(kResetArea, std::current_exception());
  }
  old.reset();
}

QCoro::Task<void> DatabaseBoundServices::resetSyncBookkeeping(AppDatabase& database) {
  return SyncBookkeeping::reset(database);
}

}  // namespace vellumo
