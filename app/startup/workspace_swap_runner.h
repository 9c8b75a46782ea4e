// WorkspaceSwapRunner: the one coordinator of replacing the live database
// and its files while the program runs (a restore, its undo, erasing all).
//
// In order: the swap's kind is published, so the app root drops every
// screen that reads the database, and two frames pass (the dialogs of the
// old workspace go too); the open editors save and close and the desktop
// layout keys go; the background work of the start-up gate settles; sync
// stops; the database closes. The caller's file work
// runs only once the close is confirmed: files never change under an open
// connection, and a close that fails skips the work. Then the database is
// opened anew with its services, the generation grows (the workspace and
// every dialog of the old one are rebuilt or gone) and sync starts again.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>

#include "startup/workspace_swap.h"

namespace vellumo {

class WorkspaceSwapRunner {
 public:
  using Step = std::function<QCoro::Task<void>()>;
  // Each may be empty (then it is skipped); each that fails is logged under
  // "swap" and the swap goes on, except as said.
  struct Steps {
    Step resetDesktopState;   // the editors flush and close, the layout keys go
    Step twoFrames;           // the swap screen is on screen
    Step backgroundSettled;   // the start-up gate's background work has ended
    Step stopSync;
    Step closeDatabase;       // a failure skips the work: nothing is touched
    Step reopen;              // a new database object and its services
    std::function<void()> startSync;
  };

  // `swap` must outlive the runner.
  WorkspaceSwapRunner(WorkspaceSwap& swap, Steps steps);
  WorkspaceSwapRunner(const WorkspaceSwapRunner&) = delete;
  WorkspaceSwapRunner& operator=(const WorkspaceSwapRunner&) = delete;

  bool isSwapping() const { return running_; }

  // Runs one swap with `work` as its file step. A swap asked for while one
  // runs returns false at once and changes nothing. Never fails: gives
  // whether the work ran and succeeded, and leaves `success` or `failure`
  // as the outcome for the app root.
  QCoro::Task<bool> swap(WorkspaceSwapKind kind, Step work, SwapOutcome success, SwapOutcome failure);

  // A restore's swap: the prepared folder's database and attachments take
  // the place of the live ones in `supportFolder` (the old ones moved aside
  // and put back on any failure), the thumbnails are emptied and the device
  // id file in `deviceIdFolder` renewed. `undoKept`: the restore kept an
  // undo copy of the workspace it replaces (the outcome tells of it).
  QCoro::Task<bool> restoreFrom(std::filesystem::path supportFolder, std::filesystem::path deviceIdFolder,
                                std::filesystem::path preparedFolder, int restoredCount, bool undoKept = true);

  // What the last swap left for the app root; taking clears it.
  std::optional<SwapOutcome> takeOutcome() { return std::exchange(outcome_, std::nullopt); }

 private:
  WorkspaceSwap& swap_;
  Steps steps_;
  bool running_ = false;
  std::optional<SwapOutcome> outcome_;
};

}  // namespace vellumo
