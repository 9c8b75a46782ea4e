/*
 * Runs restore and undo as coroutines that stop at a dialog or background step without blocking
 * the UI thread. startRestore() and startUndo() hand them to scope_, and their own steps are
 * awaited through it. restore() finds, probes and opens a file and shows the preview;
 * undoRestore() looks up the newest undo copy and asks for confirmation. Both then pass their work
 * to runRestore(), which adds the progress dialog. busy_ is set while a file is being opened or
 * the work runs, not while a question waits for its answer.
 */
#include "backup/ui/restore_flow.h"

#include <QDateTime>
#include <QWidget>

#include <exception>
#include <memory>

#include "backup/backup_exception.h"
#include "backup/backup_opener.h"
#include "backup/backup_problem_text.h"
#include "backup/cancel_token.h"
#include "backup/restore_service.h"
#include "backup/restore_undo.h"
#include "backup/ui/progress_dialog_handle.h"
#include "backup/ui/restore_dialogs.h"
#include "log/diagnostic_log.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/cross_thread_call.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo {
namespace {

constexpr const char* kFlowArea = "restore";

// The tick count is taken as seconds since the epoch, so this holds only while RestoreUndo::Time
// counts in seconds.
QString undoDateText(RestoreUndo::Time time, const std::string& localeName) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count(), Qt::LocalTime);
  auto& formats = DateFormats::shared();
  return formats.formatSkeleton(local, "yMMMMd", localeName) + QLatin1Char(' ') +
         formats.formatSkeleton(local, "Hm", localeName);
}

}  // namespace

RestoreFlow::RestoreFlow(Parts parts) : parts_(std::move(parts)) {}

RestoreFlow::~RestoreFlow() { scope_.end(); }

// otherCommandRunning is tested first because calling an empty std::function throws.
bool RestoreFlow::blocked() const { return busy_ || (parts_.otherCommandRunning && parts_.otherCommandRunning()); }

void RestoreFlow::startRestore(QWidget* context, std::optional<std::filesystem::path> file) {
  scope_.start(restore(context, std::move(file)), kFlowArea);
}

void RestoreFlow::startUndo(QWidget* context) { scope_.start(undoRestore(context), kFlowArea); }

// Rethrows the stored exception to sort it by type. A cancel is shown as information, another
// BackupException as an error with its own problem text; anything else is logged and shown with
// the text for a damaged backup.
void RestoreFlow::report(QWidget* context, const std::exception_ptr& failure) {
  if (!context) return;
  const AppLocalizations texts = AppLocalizations::of(context);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::of(context);
  try {
    std::rethrow_exception(failure);
  } catch (const BackupException& e) {
    const QString problem = backupProblemText(texts, core, e.problem(), e.requiredBytes());
    if (e.problem() == BackupProblem::cancelled) {
      parts_.notices.notify(context, problem, NoticeKind::info);
    } else {
      parts_.notices.notify(context, texts.couldNotRestore() + QStringLiteral(". ") + problem, NoticeKind::error);
    }
  } catch (...) {
    DiagnosticLog::record(kFlowArea, std::current_exception());
    parts_.notices.notify(context,
                          texts.couldNotRestore() + QStringLiteral(". ") +
                              backupProblemText(texts, core, BackupProblem::damaged),
                          NoticeKind::error);
  }
}

// `context` is a QPointer because the view can go during any wait; it is tested again before a
// step that needs it. A given `file` skips the open panel.
QCoro::Task<void> RestoreFlow::restore(QPointer<QWidget> context, std::optional<std::filesystem::path> file) {
  if (blocked()) co_return;
  std::optional<std::filesystem::path> path = std::move(file);
  if (!path) path = co_await scope_.await([&] { return BackupFilePicker::pick(context); });
  if (!path || !context) co_return;

  bool isSealed = false;
  std::exception_ptr failure;
  try {
    isSealed = co_await scope_.await([&] { return runInBackground([p = *path] { return BackupOpener::isProtected(p); }); });
  } catch (const BackupException&) {
    failure = std::current_exception();
  }
  if (failure) {
    report(context, failure);
    co_return;
  }

  std::optional<BackupPassword> password;
  bool lastWasWrong = false;
  std::optional<PreparedBackup> prepared;
  // One turn is one attempt to open. For a protected file with one mistyped password, the first
  // turn fails with wrongPassword, sets lastWasWrong and leaves `prepared` empty; the second asks
  // again with the error shown, opens the file and leaves the loop.
  while (!prepared) {
    if (isSealed) {
      if (!context) co_return;
      password = co_await scope_.await([&] { return RestorePasswordDialog::ask(context, lastWasWrong); });
      if (!password) co_return;
    }
    // Tested again because busy_ was false while the file panel or the password dialog waited, so
    // another command may have started.
    if (!context || blocked()) co_return;
    busy_ = true;
    CancelToken cancel;
    const AppLocalizations texts = AppLocalizations::of(context.data());
    auto progress = ProgressDialogHandle::show(context, texts.openingBackupProgress(), [&cancel] { cancel.cancel(); });
    failure = nullptr;
    try {
      prepared = co_await scope_.await([&] {
        return parts_.opener.open(*path, password, [progress](double v) { progress->update(v); }, &cancel);
      });
    } catch (const BackupException&) {
      failure = std::current_exception();
    }
    progress->close();
    busy_ = false;
    if (!failure) break;
    // Rethrown only to read the problem. Asking again makes sense just for a protected file; every
    // other failure is reported and ends the flow.
    const bool wrongPassword = [&] {
      try {
        std::rethrow_exception(failure);
      } catch (const BackupException& e) {
        return e.problem() == BackupProblem::wrongPassword;
      }
    }();
    if (!(wrongPassword && isSealed)) {
      report(context, failure);
      co_return;
    }
    lastWasWrong = true;
  }

  bool go = false;
  if (context) go = co_await scope_.await([&] { return RestorePreviewDialog::ask(context, *prepared); });
  if (!go || !context) {
    // The opened backup is no longer wanted and is discarded here; on the other path it goes on to
    // the service.
    co_await scope_.await([&] { return BackupOpener::discard(*prepared); });
    co_return;
  }
  PreparedBackup chosen = *prepared;
  co_await scope_.await([&] {
    // This lambda is a coroutine and reaches its captures through the lambda object, so that
    // object must outlive it. runRestore() sees to this by keeping it in its own frame as `work`.
    return runRestore(context, [this, chosen](CancelToken& cancel, std::function<void(double)> onProgress) -> QCoro::Task<void> {
      auto restoring = parts_.service.restore(chosen, cancel, std::move(onProgress));
      co_await std::move(restoring);
    });
  });
}

QCoro::Task<void> RestoreFlow::undoRestore(QPointer<QWidget> context) {
  if (blocked()) co_return;
  const std::optional<RestoreUndo::Time> newest = co_await scope_.await([&] { return parts_.undo.newestInBackground(); });
  // Without an undo copy the flow ends silently, before any question.
  if (!newest || !context) co_return;
  const AppLocalizations texts = AppLocalizations::of(context.data());
  const TessaryLocalizations kit = TessaryLocalizations::of(context.data());
  const bool go = co_await scope_.await([&] {
    return AppDialogs::confirm(context, kit.cancelButton(), texts.undoRestoreConfirm(), texts.undoRestoreTitle(),
                            texts.undoRestoreBody(undoDateText(*newest, texts.localeName())));
  });
  if (!go || !context) co_return;
  co_await scope_.await([&] {
    return runRestore(context, [this](CancelToken& cancel, std::function<void(double)> onProgress) -> QCoro::Task<void> {
      auto undoing = parts_.undo.call(cancel, std::move(onProgress));
      co_await std::move(undoing);
    });
  });
}

// `context` must exist on entry, which both callers test just before. It may go while the work
// runs; report() then returns at once.
QCoro::Task<void> RestoreFlow::runRestore(QPointer<QWidget> context, Work work) {
  busy_ = true;
  CancelToken cancel;
  const AppLocalizations texts = AppLocalizations::of(context.data());
  auto progress = ProgressDialogHandle::show(context, texts.preparingRestore(), [&cancel] { cancel.cancel(); });
  std::exception_ptr failure;
  try {
    co_await scope_.await([&] { return work(cancel, [progress](double v) { progress->update(v); }); });
  } catch (const ScopeEnded&) {
    // Passed on ahead of the catch-all: it is not reported as a failed restore, and the lines
    // below, which use members of the flow, do not run.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  progress->close();
  busy_ = false;
  // Counts success, failure and cancel alike, but not a backup that could not be opened or was
  // declined in the preview.
  ++revision_;
  if (failure) report(context, failure);
}

}  // namespace vellumo
