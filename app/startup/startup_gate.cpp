#include "startup/startup_gate.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "store/engine/database_opener.h"

namespace vellumo {
namespace {

// Starts a task nobody waits for in `background`; a step that cannot even be
// built is logged under the same area as one that fails later.
void startStep(const std::function<QCoro::Task<void>()>& step, const TaskGroup& background, const char* area) {
  if (!step) return;
  try {
    auto task = step();
    background.start(std::move(task), area);
  } catch (...) {
    DiagnosticLog::record(area, std::current_exception());
  }
}

QCoro::Task<DatabaseOpenResult> openStaged(AppDatabase& database, AppFolders& folders, const Clock& clock) {
  DatabaseOpener opener(database, folders, clock);
  auto opening = opener.call();
  co_return co_await std::move(opening);
}

}  // namespace

std::function<QCoro::Task<DatabaseOpenResult>()> StartupGate::stagedOpening(AppDatabase& database,
                                                                            AppFolders& folders, const Clock& clock) {
  return [&database, &folders, &clock] { return openStaged(database, folders, clock); };
}

StartupGate::StartupGate(Steps steps) : steps_(std::make_shared<Steps>(std::move(steps))) {}

QCoro::Task<void> StartupGate::prepare(std::weak_ptr<StartupGateState> state) {
  // The steps and the group outlive this run even when the gate object goes
  // first.
  const std::shared_ptr<Steps> steps = steps_;
  const TaskGroup background = background_;
  DatabaseOpenResult result;
  try {
    auto opening = steps->openDatabase();
    result = co_await std::move(opening);
  } catch (...) {
    DiagnosticLog::record("prepare", std::current_exception());
    // An opening that failed outright is no ready database: the failure
    // screen and its retry are the way on.
    result = DatabaseOpenResult::failed();
  }

  const auto root = state.lock();
  if (!root) co_return;
  root->phase = result.ready && !result.migrationFailed ? DesktopAppStatus::ready : DesktopAppStatus::migrationFailed;
  root->failure = root->phase == DesktopAppStatus::ready ? DatabaseOpenFailure::none
                  : result.failure == DatabaseOpenFailure::none ? DatabaseOpenFailure::migration
                                                                 : result.failure;
  if (root->phaseChanged) root->phaseChanged(root->phase);
  if (root->phase == DesktopAppStatus::ready) startBackgroundWork(steps, background, *root);
}

void StartupGate::startBackgroundWork(const std::shared_ptr<Steps>& steps, const TaskGroup& background,
                                      StartupGateState& state) {
  startStep(steps->runMaintenance, background, "maintenance");
  if (steps->startIncomingLinks) {
    try {
      steps->startIncomingLinks();
    } catch (...) {
      DiagnosticLog::record("links", std::current_exception());
    }
  }
  startStep(steps->recordSnapshot, background, "telemetry");
  if (!state.accountSubscription && steps->subscribeAccount) {
    try {
      // The sign-in state is part of the snapshot: each change records it anew.
      state.accountSubscription =
          steps->subscribeAccount([record = steps->recordSnapshot, background] {
            startStep(record, background, "telemetry");
          });
    } catch (...) {
      DiagnosticLog::record("account", std::current_exception());
    }
  }
  if (!state.syncStarted && steps->startSync) {
    state.syncStarted = true;
    startStep(steps->startSync, background, "sync");
  }
}

}  // namespace vellumo
