/*
 * Runs the data commands as coroutines on the UI thread: each asks its questions first, then does
 * the work and reports how it ended. A command holds a shared pointer to the controller and a
 * QPointer to its screen, because either could otherwise vanish during a wait. Backup, restore,
 * undo and erase share the busy flag, set once the questions of the controller's own dialogs are
 * answered and cleared by endRun(). Backup and the safety copy export both pass through
 * confirmLock(), pickPlace() and moveToDestination(), in that order.
 */
#include "backup/ui/data_tools_controller.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include "l10n/app_localizations.h"
#include "backup/background_task.h"
#include "backup/backup_destination.h"
#include "backup/backup_file_names.h"
#include "backup/backup_problem_text.h"
#include "backup/cancel_token.h"
#include "backup/data_tools_erase.h"
#include "backup/ui/backup_password_dialog.h"
#include "backup/ui/erase_all_dialog.h"
#include "backup/ui/progress_dialog_handle.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "platform/external_links.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

// Removes the folder of `file` when it is a work folder inside `tmpFolder`;
// any other folder is never touched.
QCoro::Task<void> removeWorkFolderOf(std::filesystem::path file, std::filesystem::path tmpFolder) {
  // The whole folder goes, not just the file: for tmp/a/x the folder tmp/a is removed with
  // everything in it.
  std::filesystem::path folder = file.parent_path();
  if (!BackupFileNames::isInside(folder, tmpFolder)) co_return;
  auto removing = runInBackground([folder = std::move(folder)] {
    // A failed removal is dropped here, so it can't turn a finished backup into a failed one.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  co_await std::move(removing);
}

// Tells the two file error types from other failures, so that backup() can hint at the chosen
// place instead of a later try.
bool isFileSystemFailure(const std::exception& error) {
  return dynamic_cast<const FileSystemError*>(&error) != nullptr ||
         dynamic_cast<const std::filesystem::filesystem_error*>(&error) != nullptr;
}

}  // namespace

std::shared_ptr<DataToolsController> DataToolsController::create(Collaborators collaborators) {
  return std::shared_ptr<DataToolsController>(new DataToolsController(std::move(collaborators)));
}

void DataToolsController::setBusy(bool busy) {
  DataToolsState next = state();
  next.busy = busy;
  setState(next);
}

// Clears busy and raises the revision in one setState(), so no idle state with the old revision is
// ever set in between. Failed and cancelled runs count too.
void DataToolsController::endRun() {
  DataToolsState next = state();
  next.busy = false;
  ++next.revision;
  setState(next);
}

void DataToolsController::notify(QWidget* context, const QString& text, NoticeKind kind) {
  if (context && with_.notices) with_.notices->push(context, text, kind, {});
}

QCoro::Task<bool> DataToolsController::confirmLock(QWidget* contextWidget, QString reason) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  // Without a lock there is nothing to ask, and the action goes on.
  if (!with_.lock) co_return true;
  auto asking = with_.lock->confirmIfEnabled(std::move(reason));
  const LockConfirmation answer = co_await std::move(asking);
  switch (answer) {
    case LockConfirmation::done: co_return true;
    // The user's own cancel gets no notice; the other refusals below do.
    case LockConfirmation::cancelled: co_return false;
    case LockConfirmation::deviceNotSecured:
      if (context) notify(context, AppLocalizations::of(context).noSystemAuthentication(), NoticeKind::error);
      co_return false;
    case LockConfirmation::failed: break;
  }
  if (context)
    notify(context, VellumoCoreLocalizations::of(context).somethingWentWrong() + QStringLiteral("."),
           NoticeKind::error);
  co_return false;
}

QCoro::Task<bool> DataToolsController::backup(QWidget* contextWidget) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  // Busy stays off while the questions below are asked, so this check alone does not keep a second
  // command out; it is repeated after the last one.
  if (state().busy || !context) co_return false;
  auto locking = confirmLock(context, VellumoCoreLocalizations::of(context).lockReasonBackup());
  const bool allowed = co_await std::move(locking);
  if (!allowed || !context) co_return false;
  auto asking = BackupPasswordDialog::ask(context);
  std::optional<BackupPasswordChoice> choice = co_await std::move(asking);
  if (!choice || !context) co_return false;

  auto picking = pickPlace(context);
  const std::optional<std::filesystem::path> destination = co_await std::move(picking);
  // Another command may have started while the dialogs were open. No wait lies between this check
  // and setBusy(true), so two backups can't both get past it.
  if (!destination || !context || state().busy) co_return false;

  setBusy(true);
  auto token = std::make_shared<CancelToken>();
  // The callback holds the token by shared pointer, so a cancel stays harmless to call even after
  // this coroutine has ended.
  const std::shared_ptr<ProgressDialogHandle> progress =
      ProgressDialogHandle::show(context, AppLocalizations::of(context).backingUp(), [token] { token->cancel(); });
  bool saved = false;
  try {
    // Must be done before the service copies the data, or the backup would lack what is still only
    // in the editors.
    if (with_.flushEditors) {
      auto flushing = with_.flushEditors();
      co_await std::move(flushing);
    }
    // A failed backup leaves its trace unfinished.
    const std::shared_ptr<PerfSpan> trace =
        with_.startTrace ? with_.startTrace(PerfTrace::backupCreate) : NoopPerfSpan::instance();
    // Kept as a local so that the service lives in the coroutine's frame until its task has ended.
    BackupService service = with_.backupService();
    BackupService::Options options{choice->password, std::nullopt, with_.platform};
    // The backup fills the bar up to kBackupShare: half done shows as 0.95 * 0.5 = 0.475.
    auto making = service.createBackup(
        token.get(), [progress](double p) { progress->update(p * kBackupShare); }, std::move(options));
    const BackupResult result = co_await std::move(making);
    // The size is read in the background, and before the move, which takes the file away from this
    // path.
    auto sizing = runInBackground([path = result.path] { return std::int64_t(std::filesystem::file_size(path)); });
    const std::int64_t resultBytes = co_await std::move(sizing);
    trace->finish(PerfOutcome::ok, {{PerfAttribute::encrypted, yesNo(result.isProtected)},
                                    {PerfAttribute::sizeBucket, sizeBucket(resultBytes)}});
    // A cancel can arrive when the archive is already complete. This is the last point where the
    // token is looked at: the finished file is removed and the handler below reports a cancel.
    // Once the move has begun, the token no longer stops it.
    if (token->isCancelled()) {
      auto removing = removeWorkFolderOf(result.path, with_.tmpFolder);
      co_await std::move(removing);
      throw BackupException(BackupProblem::cancelled);
    }
    auto moving = moveToDestination(result.path, *destination, progress, kBackupShare);
    co_await std::move(moving);
    // Set as soon as the file is in place, so that a failure to record the time still returns
    // true.
    saved = true;
    if (with_.recordBackup) {
      // The backup is saved whatever becomes of its time stamp.
      try {
        auto recording = with_.recordBackup(with_.clock->now());
        co_await std::move(recording);
      } catch (const std::exception& error) {
        DiagnosticLog::record("backup", error);
      }
    }
    progress->close();
    if (context) {
      const AppLocalizations texts = AppLocalizations::of(context);
      notify(context, noticeText(texts.backupReady(), texts.keepCopyOffComputer()), NoticeKind::success);
    }
  } catch (const BackupException& failure) {
    progress->close();
    if (context) {
      const AppLocalizations texts = AppLocalizations::of(context);
      const QString problem = backupProblemText(texts, VellumoCoreLocalizations::of(context), failure.problem(),
                                                failure.requiredBytes());
      // A cancel is shown as plain information, without the "could not back up" heading.
      if (failure.problem() == BackupProblem::cancelled) notify(context, problem, NoticeKind::info);
      else notify(context, noticeText(texts.couldNotBackUp(), problem), NoticeKind::error);
    }
  } catch (const std::exception& error) {
    DiagnosticLog::record("backup", error);
    progress->close();
    if (context) {
      const AppLocalizations texts = AppLocalizations::of(context);
      const QString hint = isFileSystemFailure(error) ? texts.cannotSaveFileThere() : texts.tryAgainInAMoment();
      notify(context, noticeText(texts.couldNotBackUp(), hint), NoticeKind::error);
    }
  }
  // Reached after success and after each handled failure; without it busy would stay set and block
  // the later commands.
  endRun();
  co_return saved;
}

QCoro::Task<void> DataToolsController::moveToDestination(std::filesystem::path source,
                                                         std::filesystem::path destination,
                                                         std::shared_ptr<ProgressDialogHandle> progress, double from) {
  auto self = shared_from_this();
  // C++ allows no co_await inside a catch handler, so the exception is kept here, the work folder
  // removed, and the exception thrown again at the end.
  std::exception_ptr failure;
  try {
    auto moving = BackgroundTask::run(
        [source, destination](const BackgroundWork& work) {
          BackupDestination::move(source, destination, work.progressSink());
        },
        "backup_move", [progress, from](double p) {
          // Maps the move's 0 to 1 onto the rest of the bar: from 0.95, half moved gives 0.95 +
          // 0.05 * 0.5 = 0.975. The export passes 0 and uses the whole bar.
          if (progress) progress->update(from + (1 - from) * p);
        });
    co_await std::move(moving);
  } catch (...) {
    failure = std::current_exception();
  }
  auto removing = removeWorkFolderOf(source, with_.tmpFolder);
  co_await std::move(removing);
  if (failure) std::rethrow_exception(failure);
}

// Wraps a restore or undo in busy and endRun(). An exception is logged and goes no further, so
// endRun() still runs. It takes no shared pointer of its own: the caller must hold one until this
// task ends. `flow` is a by-value parameter, so its captures live as long as the task it started.
QCoro::Task<void> DataToolsController::runFlow(std::function<QCoro::Task<void>()> flow) {
  setBusy(true);
  try {
    auto running = flow();
    co_await std::move(running);
  } catch (const std::exception& error) {
    DiagnosticLog::record("restore", error);
  }
  endRun();
}

QCoro::Task<void> DataToolsController::restore(QWidget* contextWidget, std::optional<std::filesystem::path> file) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  if (state().busy || !context || !with_.restore) co_return;
  // runFlow() sets busy before its first wait, so nothing can slip in after the check above.
  auto running = runFlow([flow = with_.restore, context, file] { return flow->restore(context, file); });
  co_await std::move(running);
}

QCoro::Task<void> DataToolsController::undoRestore(QWidget* contextWidget) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  if (state().busy || !context || !with_.restore) co_return;
  auto running = runFlow([flow = with_.restore, context] { return flow->undoLastRestore(context); });
  co_await std::move(running);
}

QCoro::Task<void> DataToolsController::eraseAll(QWidget* contextWidget) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  if (state().busy) co_return;
  // Each round shows the dialog anew; the loop ends on a cancel, a vanished screen or one erase
  // attempt, whether it worked or not.
  while (context) {
    auto asking = EraseAllDialog::ask(context);
    const std::optional<EraseAllChoice> choice = co_await std::move(asking);
    if (!choice || !context) co_return;
    if (*choice == EraseAllChoice::backupFirst) {
      // backup() refuses to run while busy is set, so busy must still be off here. Its result is
      // not used: the user decides again in the next round.
      auto backingUp = backup(context);
      co_await std::move(backingUp);
      continue;
    }
    setBusy(true);
    try {
      // A missing collaborator takes the same path as a failed erase: logged, a notice, then
      // endRun().
      if (!with_.eraser || !with_.eraseWork) throw std::logic_error("erase_unavailable");
      std::shared_ptr<EraseAllWork> work = with_.eraseWork();
      auto erasing = with_.eraser->eraseAll([work]() { return work->run(); });
      co_await std::move(erasing);
    } catch (const std::exception& error) {
      DiagnosticLog::record("erase", error);
      // Only a failure is told here; after a successful erase this command shows nothing itself.
      if (context) {
        const AppLocalizations texts = AppLocalizations::of(context);
        notify(context, noticeText(texts.replaceFailedTitle(), texts.undoRestoreHint()), NoticeKind::error);
      }
    }
    endRun();
    co_return;
  }
}

QCoro::Task<void> DataToolsController::exportSafetyCopy(QWidget* contextWidget) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  if (!context || !with_.safetyCopies) co_return;
  auto locking = confirmLock(context, VellumoCoreLocalizations::of(context).lockReasonExport());
  const bool allowed = co_await std::move(locking);
  if (!allowed || !context) co_return;
  auto picking = pickPlace(context);
  const std::optional<std::filesystem::path> destination = co_await std::move(picking);
  if (!destination || !context) co_return;
  // Shown without a cancel callback, unlike the backup's. The bar gets its first update from the
  // move, as create() is given no progress sink.
  const std::shared_ptr<ProgressDialogHandle> progress =
      ProgressDialogHandle::show(context, AppLocalizations::of(context).backingUp());
  try {
    SafetyCopyService service = with_.safetyCopies();
    auto making = service.create();
    const std::filesystem::path archive = co_await std::move(making);
    // Also removes the archive's work folder, whether the move succeeds or throws.
    auto moving = moveToDestination(archive, *destination, progress, 0);
    co_await std::move(moving);
    progress->close();
    if (context) {
      const AppLocalizations texts = AppLocalizations::of(context);
      notify(context, noticeText(texts.backupReady(), texts.keepCopyOffComputer()), NoticeKind::success);
    }
  } catch (const std::exception& error) {
    DiagnosticLog::record("safety_copy", error);
    progress->close();
    if (context) notify(context, AppLocalizations::of(context).safetyCopyFailed(), NoticeKind::error);
  }
}

QCoro::Task<std::optional<std::filesystem::path>> DataToolsController::pickPlace(QWidget* context) {
  // The date is the computer's local one, so the suggested name matches the user's calendar day.
  const QDate today = QDateTime::fromMSecsSinceEpoch(with_.clock->nowMs()).date();
  const QString suggested = AppLocalizations::of(context).protectedBackupFileName(BackupFileNames::dateLabel(today));
  // Must stay a named local: it is held across the wait for the panel and let go when this
  // coroutine ends. It is null without a lock.
  const std::shared_ptr<void> suppressed = with_.lock ? with_.lock->suppress() : nullptr;
  auto picking = with_.savePanel->pickSaveLocation(context, suggested);
  co_return co_await std::move(picking);
}

QCoro::Task<void> DataToolsController::openDataFolder(QWidget* contextWidget) {
  auto self = shared_from_this();
  QPointer<QWidget> context(contextWidget);
  bool shown = false;
  try {
    const std::shared_ptr<void> suppressed = with_.lock ? with_.lock->suppress() : nullptr;
    // A missing link opener counts as not shown and leads to the same notice as a failed open. The
    // hold on the idle lock ends with this block, as soon as open() returns.
    shown = with_.urls && with_.urls->open(QUrl::fromLocalFile(QString::fromStdString(with_.supportFolder.string())));
  } catch (const std::exception& error) {
    DiagnosticLog::record("data_folder", error);
  }
  if (!shown && context) notify(context, AppLocalizations::of(context).folderOpenFailed(), NoticeKind::error);
  co_return;
}

}  // namespace vellumo
