/*
 * Runs the workspace, page and collection exports as coroutines awaited through the commands'
 * scope. Each starts with confirmLock. The workspace export then asks for link style and
 * destination before it writes its zip, while a page or collection goes through writeAndPlace,
 * which writes first and asks afterwards. In both paths moveExportInto brings the staged file to
 * the chosen place. The starting widget is kept in a QPointer, because its window may close during
 * a wait, so it is tested again before a notice is shown on it.
 */
#include "export/ui/export_commands.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

#include "backup/backup_exception.h"
#include "backup/backup_problem_text.h"
#include "backup/cancel_token.h"
#include "backup/ui/progress_dialog_handle.h"
#include "log/diagnostic_log.h"
#include "export/export_services.h"
#include "export/ui/export_link_style_dialog.h"
#include "export/ui/save_panel.h"
#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/clock.h"
#include "ui_services/action_host.h"

namespace vellumo {
namespace {

constexpr const char* kLogArea = "export";

// Falls back to English when the context offers no texts, so a caller always has something to
// show.
AppLocalizations appTextsOf(const QObject* context) {
  return AppLocalizations::maybeOf(context).value_or(AppLocalizations::load(Locale::parse("en")));
}

VellumoCoreLocalizations coreTextsOf(const QObject* context) {
  return VellumoCoreLocalizations::maybeOf(context).value_or(VellumoCoreLocalizations::load(Locale::parse("en")));
}

// Closes the progress dialog however the command ends.
struct ClosesDialog {
  // Must not be null: the destructor calls it without a test.
  std::shared_ptr<ProgressDialogHandle> dialog;
  ~ClosesDialog() { dialog->close(); }
};

// `failed` is the starting value; `notPlaced` means the zip was written but did not reach the
// chosen path.
enum class Outcome { placed, cancelled, failed, notPlaced };

}  // namespace

ExportTexts ExportCommands::textsOf(const QObject* context) {
  const AppLocalizations app = appTextsOf(context);
  // Filled by position, so the order must match the fields of ExportTexts; the untitled title
  // comes from the core texts, the other three from the app's.
  return {coreTextsOf(context).untitledPageTitle().toStdString(), app.nameProperty().toStdString(),
          app.archivedSection().toStdString(), app.templatesSection().toStdString()};
}

QCoro::Task<bool> ExportCommands::confirmLock(QWidget* context) {
  // An empty callback counts as a yes.
  if (!deps_.confirmLock) co_return true;
  auto confirming = deps_.confirmLock(context);
  const bool go = co_await std::move(confirming);
  co_return go;
}

QCoro::Task<bool> ExportCommands::exportWorkspace(QWidget* given) {
  if (busy_) co_return false;
  QPointer<QWidget> context = given;
  const bool go = co_await scope_.await([&] { return confirmLock(context); });
  if (!go || !context) co_return false;
  const std::optional<bool> wikilinks = co_await scope_.await([&] {
    return deps_.chooseLinkStyle ? deps_.chooseLinkStyle(context) : ExportLinkStyleDialog::show(context);
  });
  // Tests whether there was an answer, not which one: false means standard links and goes on,
  // while none means cancelled and stops here.
  if (!wikilinks || !context) co_return false;
  const AppLocalizations app = appTextsOf(context);
  // The day is taken in local time, so close to midnight the suggested name can differ from the
  // UTC date.
  const QString day = QDateTime::fromMSecsSinceEpoch(deps_.clock.nowMs()).toString(QStringLiteral("yyyy-MM-dd"));
  const std::optional<std::filesystem::path> chosen = co_await scope_.await([&] {
    return deps_.saveLocations.chooseSaveLocation(context, QStringLiteral("ZIP"), {QStringLiteral("zip")},
                                                  app.exportFileName(day));
  });
  if (!chosen || !context) co_return false;
  const ExportTexts texts = textsOf(context);

  busy_ = true;
  // Shared with the dialog's cancel callback, which may outlast this coroutine's own use of the
  // token.
  auto token = std::make_shared<CancelToken>();
  const ClosesDialog progress{ProgressDialogHandle::show(context, app.exportingProgress(), [token] { token->cancel(); })};
  const std::shared_ptr<ProgressDialogHandle> dialog = progress.dialog;
  Outcome outcome = Outcome::failed;
  std::optional<BackupProblem> problem;
  std::filesystem::path written;
  try {
    written = co_await scope_.await([&] {
      // Writing fills the first 95% of the bar and moving the rest: half of the zip shows as
      // 0.475, half of the move as 0.975.
      return deps_.workspace.exportZip(*token, [dialog](double x) { dialog->update(0.95 * x); }, texts, *wikilinks);
    });
    // exportZip can return normally although cancel was pressed late. Throwing here takes the same
    // path as a cancel during the writing and keeps the zip from being placed.
    if (token->isCancelled()) throw BackupException(BackupProblem::cancelled);
    // Set before the move, so that an ordinary exception from it leaves this value and the user is
    // told about the destination instead of a general failure.
    outcome = Outcome::notPlaced;
    co_await scope_.await([&] {
      return moveExportInto(written, *chosen, written.parent_path(), [dialog](double x) { dialog->update(0.95 + 0.05 * x); });
    });
    outcome = Outcome::placed;
  } catch (const BackupException& e) {
    problem = e.problem();
    // Replaces whatever was set before, so a BackupException during the move reads as cancelled or
    // failed, not as notPlaced.
    outcome = e.problem() == BackupProblem::cancelled ? Outcome::cancelled : Outcome::failed;
  } catch (const std::exception& e) {
    // The outcome stays as it was: failed when the writing threw, notPlaced when the move did.
    DiagnosticLog::record(kLogArea, e);
  }
  // A zip the user cancelled after it was written, or one that could not be
  // placed, is not kept in the staging folder.
  if (outcome != Outcome::placed && !written.empty()) {
    // `written` is still empty when exportZip threw, and then there is no folder to name. The
    // whole parent folder is removed, so the zip must lie in a folder of its own.
    co_await scope_.await([&] { return removeExportFolder(written.parent_path()); });
  }
  busy_ = false;
  dialog->close();
  // With the window gone there is nowhere to show a notice, but the caller still learns the
  // result.
  if (!context) co_return outcome == Outcome::placed;
  switch (outcome) {
    case Outcome::placed:
      deps_.host.notify(context, app.exportReadyTitle() + QStringLiteral(". ") + app.exportReadyBody(), NoticeKind::success);
      break;
    case Outcome::cancelled:
      deps_.host.notify(context, backupProblemText(app, coreTextsOf(context), BackupProblem::cancelled), NoticeKind::info);
      break;
    case Outcome::notPlaced:
      deps_.host.notify(context, app.couldNotExport() + QStringLiteral(". ") + app.exportDestinationNotWritable(),
                        NoticeKind::error);
      break;
    case Outcome::failed:
      deps_.host.notify(context, app.couldNotExport() + QStringLiteral(". ") + app.tryAgainSeeLog(), NoticeKind::error);
      break;
  }
  co_return outcome == Outcome::placed;
}

// Returns the chosen path only after the move succeeded. A failed write skips the panel and falls
// through to the error notice; a cancelled panel returns without any notice.
QCoro::Task<std::optional<std::filesystem::path>> ExportCommands::writeAndPlace(
    QWidget* given, std::function<QCoro::Task<std::filesystem::path>()> write, QString typeLabel, QString extension,
    QString done) {
  QPointer<QWidget> context = given;
  std::filesystem::path written;
  try {
    // `write` is a parameter of this coroutine and so lives in its frame, which keeps the captured
    // page or texts alive until the task ends.
    written = co_await scope_.await([&] { return write(); });
  } catch (const AppFailure&) {
    // Logged by the service; the notice below says it.
  }
  bool placed = false;
  std::optional<std::filesystem::path> chosen;
  if (!written.empty()) {
    chosen = co_await scope_.await([&] {
      // The window may have closed during the write; `context` is then null and QtSavePanel opens
      // without a parent. The staged file's own name is the suggestion.
      return deps_.saveLocations.chooseSaveLocation(context, typeLabel, {extension},
                                                    QString::fromStdString(written.filename().string()));
    });
    if (!chosen) co_return std::nullopt;
    try {
      co_await scope_.await([&] { return moveExportInto(written, *chosen, {}); });
      placed = true;
    } catch (const std::exception& e) {
      DiagnosticLog::record(kLogArea, e);
    }
  }
  if (!placed) {
    if (context) deps_.host.notify(context, appTextsOf(context).couldNotExport(), NoticeKind::error);
    co_return std::nullopt;
  }
  if (context) deps_.host.notify(context, done, NoticeKind::info);
  co_return chosen;
}

// Takes the page by value, since the coroutine goes on after startPageExport has returned and its
// reference may be gone.
QCoro::Task<std::optional<std::filesystem::path>> ExportCommands::exportPage(QWidget* given, Page page) {
  QPointer<QWidget> context = given;
  const bool go = co_await scope_.await([&] { return confirmLock(context); });
  if (!go || !context) co_return std::nullopt;
  // Must come before the write, which would otherwise miss edits still held in the editor. The
  // save is a wait too, hence the second test of `context`.
  if (deps_.savePage) co_await scope_.await([&] { return deps_.savePage(page.uid); });
  if (!context) co_return std::nullopt;
  const std::string untitled = coreTextsOf(context).untitledPageTitle().toStdString();
  auto placing = writeAndPlace(
      context, [this, page, untitled] { return deps_.pages.exportPage(page, untitled); }, QStringLiteral("Markdown"),
      QStringLiteral("md"), appTextsOf(context).pageExported());
  const std::optional<std::filesystem::path> chosen = co_await scope_.await(std::move(placing));
  co_return chosen;
}

QCoro::Task<std::optional<std::filesystem::path>> ExportCommands::exportCollection(QWidget* given, Page collection) {
  QPointer<QWidget> context = given;
  const bool go = co_await scope_.await([&] { return confirmLock(context); });
  if (!go || !context) co_return std::nullopt;
  // The texts and the uid are copied into the callback now, while the window is known to exist.
  auto placing = writeAndPlace(
      context,
      [this, uid = collection.uid, texts = textsOf(context)] { return deps_.collections.exportCollection(uid, texts); },
      QStringLiteral("CSV"), QStringLiteral("csv"), appTextsOf(context).csvExported());
  const std::optional<std::filesystem::path> chosen = co_await scope_.await(std::move(placing));
  co_return chosen;
}

void ExportCommands::startWorkspaceExport(QWidget* context) {
  // The result is dropped because nobody waits for it; the user learns the outcome from the
  // notices.
  scope_.start(exportWorkspace(context).then([](bool) {}), "export");
}

void ExportCommands::startPageExport(QWidget* context, const Page& page) {
  scope_.start(exportPage(context, page).then([](const std::optional<std::filesystem::path>&) {}), "export");
}

void ExportCommands::startCollectionExport(QWidget* context, const Page& collection) {
  scope_.start(exportCollection(context, collection).then([](const std::optional<std::filesystem::path>&) {}), "export");
}

}  // namespace vellumo
