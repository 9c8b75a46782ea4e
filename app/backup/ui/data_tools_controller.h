// DataToolsController: the one object behind the data commands of the
// settings' data page, the menu bar and the app root: back up, restore a
// backup, undo the last restore, erase everything and show the data folder.
//
// Each command is started with the screen that asked for it (its context),
// talks to the user through dialogs and notices, and leaves the work to the
// services. After every wait the command checks that its context is still
// there; notices are shown only then. `busy` is set while a command's work
// runs (not while dialogs ask), and restore, undo, erase and backup do
// nothing while it is set; `revision` grows after each backup that reached
// its progress dialog, each restore or undo run and each erase, so that the
// data page and the backup reminder read their figures again.
//
// Owned through a shared pointer: a running command keeps the controller
// alive until it ends, also when a workspace swap replaced it meanwhile.
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backup/backup_service.h"
#include "backup/safety_copy_service.h"
#include "backup/ui/data_tools_collaborators.h"
#include "diagnostics/perf_span.h"
#include "platform/clock.h"
#include "platform/state_holder.h"
#include "ui_services/notice.h"

class QWidget;

namespace vellumo {

class EraseAllWork;
class ProgressDialogHandle;
class ExternalLinks;

struct DataToolsState {
  bool busy = false;
  int revision = 0;
  bool operator==(const DataToolsState&) const = default;
};

class DataToolsController final : public StateHolder<DataToolsState>,
                                  public std::enable_shared_from_this<DataToolsController> {
 public:
  struct Collaborators {
    // A new service for each backup, and for each export of a safety copy.
    std::function<BackupService()> backupService;
    std::function<SafetyCopyService()> safetyCopies;
    std::shared_ptr<DataToolsLock> lock;
    std::shared_ptr<BackupSavePanel> savePanel;
    std::shared_ptr<NoticeSink> notices;
    std::shared_ptr<ExternalLinks> urls;
    // May be null: restore and undo do nothing without them.
    std::shared_ptr<BackupRestoreCommands> restore;
    // May be null: an erase then fails like one the swap refused.
    std::shared_ptr<EraseAllData> eraser;
    // The erase's file work, made when the swap runs it.
    std::function<std::shared_ptr<EraseAllWork>()> eraseWork;
    // Flushes and saves the open editors before the database is copied; may
    // be empty.
    std::function<QCoro::Task<void>()> flushEditors;
    // Starts a performance trace (the telemetry's); may be empty.
    std::function<std::shared_ptr<PerfSpan>(PerfTrace)> startTrace;
    // Records the time of a saved backup (the reminder's store); may be empty.
    std::function<QCoro::Task<void>(Clock::TimePoint)> recordBackup;
    std::filesystem::path supportFolder;
    std::filesystem::path tmpFolder;
    const Clock* clock = nullptr;
    // "linux", "macos" or "windows" (the backup's manifest names it).
    std::optional<std::string> platform;
  };

  // The share of the progress bar the backup itself takes; the move to the
  // destination fills the rest.
  static constexpr double kBackupShare = 0.95;

  static std::shared_ptr<DataToolsController> create(Collaborators collaborators);

  // Asks the lock, the password and the place, makes the backup with its
  // progress, moves it there and records the time; true when it was saved.
  // Every outcome but a cancel before the progress shows a notice.
  QCoro::Task<bool> backup(QWidget* context);
  QCoro::Task<void> restore(QWidget* context, std::optional<std::filesystem::path> file = std::nullopt);
  QCoro::Task<void> undoRestore(QWidget* context);
  // The erase dialog, again after "Back up first" whatever the backup did.
  QCoro::Task<void> eraseAll(QWidget* context);
  QCoro::Task<void> openDataFolder(QWidget* context);
  // The migration-failure screen's export: asks the lock (the screen stands
  // in for a workspace the lock would have covered) and the place, turns the
  // newest safety copy into a plain archive there and tells the outcome.
  // Does not set `busy`.
  QCoro::Task<void> exportSafetyCopy(QWidget* context);

  // True when the app lock lets the action go on; tells a refusal itself.
  QCoro::Task<bool> confirmLock(QWidget* context, QString reason);
  // Puts `source` at `destination` (the previous file there survives any
  // failure) with the progress from `from` to 1, then removes the source's
  // folder when it lies inside the temporary folder, whatever happened.
  QCoro::Task<void> moveToDestination(std::filesystem::path source, std::filesystem::path destination,
                                      std::shared_ptr<ProgressDialogHandle> progress, double from);
  // A notice over `context` when it is still there.
  void notify(QWidget* context, const QString& text, NoticeKind kind);

  const DataToolsState& current() const { return state(); }

 private:
  explicit DataToolsController(Collaborators collaborators) : with_(std::move(collaborators)) {}
  void setBusy(bool busy);
  void endRun();
  QCoro::Task<void> runFlow(std::function<QCoro::Task<void>()> flow);
  // The save panel with the suggested name, while the idle lock is held off.
  QCoro::Task<std::optional<std::filesystem::path>> pickPlace(QWidget* context);

  Collaborators with_;
};

}  // namespace vellumo
