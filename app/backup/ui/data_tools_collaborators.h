// What the data tools commands need from the subsystems around them, each as
// a narrow interface the composition root fills in: the app lock, the save
// panel, the restore flow and the workspace swap that erases everything.
#pragma once

#include <QCoroTask>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellumo {

// The app lock's answer to "may this go on?".
enum class LockConfirmation { done, cancelled, deviceNotSecured, failed };

class DataToolsLock {
 public:
  virtual ~DataToolsLock() = default;
  // Asks for the system's authentication with `reason` when the lock is on;
  // done at once when it is off.
  virtual QCoro::Task<LockConfirmation> confirmIfEnabled(QString reason) = 0;
  // Held while a system panel is open, so the idle lock does not count that
  // time as time away; letting go starts the lock's short tail.
  virtual std::shared_ptr<void> suppress() = 0;
};

// A program without the app lock (it is not available on Linux): every
// action may go on.
class NoAppLock final : public DataToolsLock {
 public:
  QCoro::Task<LockConfirmation> confirmIfEnabled(QString) override { co_return LockConfirmation::done; }
  std::shared_ptr<void> suppress() override { return nullptr; }
};

class BackupSavePanel {
 public:
  virtual ~BackupSavePanel() = default;
  // The path chosen in the system's save panel showing the backup file type
  // with `suggestedName`, or none when the user cancelled.
  virtual QCoro::Task<std::optional<std::filesystem::path>> pickSaveLocation(QWidget* context,
                                                                             QString suggestedName) = 0;
};

// The restore of a backup and the undo of the last restore, with their own
// dialogs, progress and outcome notices. `context` is the screen that asked;
// the flows check that it is still there after every wait.
class BackupRestoreCommands {
 public:
  virtual ~BackupRestoreCommands() = default;
  // `file`: a backup opened with the program; none asks for one.
  virtual QCoro::Task<void> restore(QWidget* context, std::optional<std::filesystem::path> file) = 0;
  virtual QCoro::Task<void> undoLastRestore(QWidget* context) = 0;
};

// The workspace swap's erase: closes the live database (confirmed closed
// before anything is touched), runs `work`, and opens a new, empty database
// at the same place; the app root then rebuilds the workspace and tells the
// outcome. Fails when the erase did not happen.
class EraseAllData {
 public:
  virtual ~EraseAllData() = default;
  virtual QCoro::Task<void> eraseAll(std::function<QCoro::Task<void>()> work) = 0;
};

}  // namespace vellumo
