// RestoreFlow: the user's way from a backup file to the restored workspace,
// and back with "Undo last restore".
//
//   flow.startRestore(view);          // asks for a file in the open panel
//   flow.startRestore(view, path);    // a file handed over by the desktop
//   flow.startUndo(view);
//
// Restore: the file is opened (asking for the password of a protected one,
// again after a wrong one), the preview asks before anything changes, then
// the restore runs with its progress dialog; failures and a cancel end in a
// toast. A successful restore shows nothing here: the app root tells the
// swap's outcome on the rebuilt workspace. Every step checks that the view
// it was started from still exists (a swap or a closed window ends it).
//
// Only one restore, undo or other data command runs at a time. The flow
// outlives workspace swaps (it is not bound to the database). UI thread only.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/task_scope.h"

class QWidget;

namespace vellumo {

class ActionHost;
class BackupOpener;
class CancelToken;
class RestoreService;
class RestoreUndo;

class RestoreFlow {
 public:
  struct Parts {
    BackupOpener& opener;
    RestoreService& service;
    RestoreUndo& undo;
    ActionHost& notices;
    // Another data command (a backup, an export) is running; may be empty.
    std::function<bool()> otherCommandRunning;
  };
  using Work = std::function<QCoro::Task<void>(CancelToken&, std::function<void(double)>)>;

  // Everything in `parts` must outlive the flow.
  explicit RestoreFlow(Parts parts);
  ~RestoreFlow();

  bool busy() const { return busy_; }
  // Grows after every restore, undo or failed attempt at one.
  int revision() const { return revision_; }

  void startRestore(QWidget* context, std::optional<std::filesystem::path> file = std::nullopt);
  void startUndo(QWidget* context);

  QCoro::Task<void> restore(QPointer<QWidget> context, std::optional<std::filesystem::path> file);
  QCoro::Task<void> undoRestore(QPointer<QWidget> context);

 private:
  bool blocked() const;
  QCoro::Task<void> runRestore(QPointer<QWidget> context, Work work);
  void report(QWidget* context, const std::exception_ptr& failure);

  Parts parts_;
  bool busy_ = false;
  int revision_ = 0;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
