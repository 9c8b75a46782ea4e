#include "startup/workspace_swap_runner.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "store/swap/workspace_swap_steps.h"

namespace vellumo {
namespace {

constexpr const char* kSwapArea = "swap";

// Runs a step when there is one; gives false (after logging) when it failed.
QCoro::Task<bool> runLogged(const WorkspaceSwapRunner::Step& step) {
  if (!step) co_return true;
  std::exception_ptr failure;
  try {
    auto running = step();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) DiagnosticLog::record(kSwapArea, failure);
  co_return !failure;
}

}  // namespace

WorkspaceSwapRunner::WorkspaceSwapRunner(WorkspaceSwap& swap, Steps steps) : swap_(swap), steps_(std::move(steps)) {}

QCoro::Task<bool> WorkspaceSwapRunner::swap(WorkspaceSwapKind kind, Step work, SwapOutcome success,
                                            SwapOutcome failure) {
  if (running_) co_return false;
  running_ = true;
  // The screens go first: a page editor's view must not outlive the editor
  // it draws, which closing the editors disposes. Their last changes still
  // reach the old database, which stays open until after the editors close.
  swap_.begin(kind);
  {
    auto frames = runLogged(steps_.twoFrames);
    co_await std::move(frames);
  }
  {
    auto resetting = runLogged(steps_.resetDesktopState);
    co_await std::move(resetting);
  }
  {
    // Maintenance the start-up gate started reads the database: it ends
    // before the database closes under it.
    auto settling = runLogged(steps_.backgroundSettled);
    co_await std::move(settling);
  }
  {
    auto stopping = runLogged(steps_.stopSync);
    co_await std::move(stopping);
  }
  bool closed = false;
  {
    auto closing = runLogged(steps_.closeDatabase);
    closed = co_await std::move(closing);
  }
  bool replaced = false;
  if (closed) {
    auto working = runLogged(work);
    replaced = co_await std::move(working);
  }
  outcome_ = replaced ? success : failure;
  {
    auto reopening = runLogged(steps_.reopen);
    co_await std::move(reopening);
  }
  // Every screen is built anew over the database now open, also after a
  // failure: the old screens' services are gone.
  swap_.end(true);
  if (steps_.startSync) {
    try {
      steps_.startSync();
    } catch (...) {
      DiagnosticLog::record(kSwapArea, std::current_exception());
    }
  }
  running_ = false;
  co_return replaced;
}

QCoro::Task<bool> WorkspaceSwapRunner::restoreFrom(std::filesystem::path supportFolder,
                                                   std::filesystem::path deviceIdFolder,
                                                   std::filesystem::path preparedFolder, int restoredCount,
                                                   bool undoKept) {
  Step work = [supportFolder, deviceIdFolder, preparedFolder]() -> QCoro::Task<void> {
    // The runner calls the work only after the close was confirmed.
    auto replacing = WorkspaceSwapSteps::replaceFiles(supportFolder, preparedFolder, deviceIdFolder, true);
    co_await std::move(replacing);
  };
  auto swapping = swap(WorkspaceSwapKind::restore, std::move(work),
                       SwapOutcome{SwapOutcome::Kind::restored, restoredCount, undoKept},
                       SwapOutcome{SwapOutcome::Kind::restoreFailed, 0});
  co_return co_await std::move(swapping);
}

}  // namespace vellumo
