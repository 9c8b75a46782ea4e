/*
 * Builds the dialogs a restore goes through and turns their answers into plain values. Each make()
 * assembles a dialog whose buttons end it through finish() with a QVariant; the matching ask()
 * shows it, awaits that QVariant and reads an invalid one as a cancel. The file picker uses a Qt
 * panel instead: it waits for the panel's finished signal or its destruction, then hands the
 * keyboard back to the window.
 */
#include "backup/ui/restore_dialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "backup/backup_opener.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/file_sizes.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/signal_or_destroyed.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

// The creation time is cut to whole milliseconds, the unit QDateTime takes here, and shown in this
// machine's time zone, not the one the backup was made in. Date and time are formatted apart and
// joined with a space.
QString madeOnText(const BackupManifest& manifest, const std::string& localeName) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(manifest.createdAt.time_since_epoch());
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::LocalTime);
  auto& formats = DateFormats::shared();
  return formats.formatSkeleton(local, "yMMMMd", localeName) + QLatin1Char(' ') +
         formats.formatSkeleton(local, "Hm", localeName);
}

// The style goes in as a function of a context object, which lets a caller mix in a theme colour,
// as the preview does for its last line. Word wrap lets a long translation take more lines instead
// of being cut off.
StyledLabel* line(const QString& text, StyledLabel::Style style, QWidget* parent) {
  auto* label = new StyledLabel(text, std::move(style), parent);
  label->setWordWrap(true);
  return label;
}

StyledLabel* bodyLine(const QString& text, QWidget* parent) {
  return line(text, [](const QObject* c) { return kits::TyText::body(c); }, parent);
}

}  // namespace

kits::TyDialog* RestorePasswordDialog::make(bool lastWasWrong, QWidget* context) {
  const AppLocalizations texts = AppLocalizations::of(context);
  const TessaryLocalizations kit = TessaryLocalizations::of(context);
  auto* dialog = new kits::TyDialog(texts.passwordProtectedBackup(), kits::TyDialogSize::small);
  dialog->setMessage(texts.enterBackupPassword());
  auto* field = new kits::TyTextField(dialog);
  field->setObjectName(QStringLiteral("restore-password"));
  field->setObscureText(true);
  field->setSemanticLabel(texts.passwordField());
  field->setPlaceholder(texts.passwordField());
  if (lastWasWrong) field->setErrorText(texts.wrongPasswordMessage());
  QPointer<kits::TyTextField> held = field;
  // Shared by Enter and the OK button. With an empty field it does nothing, so the dialog stays
  // open. The field is held through a QPointer, so a call after it is gone does nothing either.
  const auto submit = [dialog, held] {
    if (!held || held->text().isEmpty()) return;
    dialog->finish(held->text());
  };
  QObject::connect(field->editor(), &QLineEdit::returnPressed, dialog, submit);
  dialog->setContent(field);
  dialog->setInitialFocus(field->editor());
  dialog->setActions({{kit.cancelButton(), [dialog] { dialog->finish(QVariant()); }, kits::TyButtonKind::secondary, false},
                      {texts.okButton(), submit, kits::TyButtonKind::primary, true}});
  return dialog;
}

QCoro::Task<std::optional<BackupPassword>> RestorePasswordDialog::ask(QWidget* context, bool lastWasWrong) {
  auto waiting = AppDialogs::ask(context, make(lastWasWrong, context), false);
  const QVariant typed = co_await std::move(waiting);
  // Cancel finishes with an invalid QVariant. The test for empty text repeats the one in submit,
  // so a BackupPassword made here is never empty.
  if (!typed.isValid() || typed.toString().isEmpty()) co_return std::nullopt;
  co_return BackupPassword(typed.toString().toStdString());
}

// The build number after the first plus sign is dropped: in "2.4.1+87" the plus is at index 5,
// which leaves "2.4.1". Without a plus the index is -1 and the whole string is kept.
QString RestorePreviewDialog::originText(const AppLocalizations& texts, const BackupManifest& manifest) {
  const QString full = QString::fromStdString(manifest.appVersion);
  const qsizetype plus = full.indexOf(QLatin1Char('+'));
  const QString version = plus < 0 ? full : full.left(plus);
  // A manifest without a platform gives an empty string here, which, like an unknown name, falls
  // through to the general phone text at the end.
  const std::string platform = manifest.appPlatform.value_or("");
  if (platform == "macos") return texts.clientMac(version);
  if (platform == "windows") return texts.clientWindows(version);
  if (platform == "linux") return texts.clientLinux(version);
  if (platform == "android") return texts.clientAndroid(version);
  if (platform == "ios") return texts.clientIphone(version);
  return texts.clientPhone(version);
}

// `prepared` is read only while the dialog is built. The button handlers capture just the dialog,
// so they do not depend on how long `prepared` lives.
kits::TyDialog* RestorePreviewDialog::make(const PreparedBackup& prepared, QWidget* context) {
  const AppLocalizations texts = AppLocalizations::of(context);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::of(context);
  const TessaryLocalizations kit = TessaryLocalizations::of(context);
  const BackupManifest& manifest = prepared.manifest;
  auto* dialog = new kits::TyDialog(texts.restoreThisBackup(), kits::TyDialogSize::medium);
  auto* body = new QWidget(dialog);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(bodyLine(texts.backupMadeOn(madeOnText(manifest, texts.localeName())), body));
  auto* origin = bodyLine(texts.backupOrigin(originText(texts, manifest)), body);
  origin->setObjectName(QStringLiteral("restore-preview-origin"));
  column->addWidget(origin);
  column->addSpacing(8);
  column->addWidget(bodyLine(texts.backupPageCount(manifest.counts.pages), body));
  column->addWidget(bodyLine(texts.backupCollectionCount(manifest.counts.collections), body));
  column->addWidget(bodyLine(texts.backupEntryCount(manifest.counts.entries), body));
  column->addWidget(bodyLine(texts.backupAttachmentCount(manifest.counts.attachments), body));
  column->addWidget(bodyLine(texts.backupSize(FileSizes::format(prepared.fileSize, core, core.localeName())), body));
  column->addSpacing(12);
  column->addWidget(line(texts.restoreReplacesEverything(), [](const QObject* c) {
    return kits::TyText::body(c).withColor(kits::FwTheme::of(c).textSecondary);
  }, body));
  dialog->setContent(body);
  dialog->setActions({{kit.cancelButton(), [dialog] { dialog->finish(false); }, kits::TyButtonKind::secondary, false},
                      {texts.restoreConfirm(), [dialog] { dialog->finish(true); }, kits::TyButtonKind::primary, true}});
  return dialog;
}

QCoro::Task<bool> RestorePreviewDialog::ask(QWidget* context, const PreparedBackup& prepared) {
  auto waiting = AppDialogs::ask(context, make(prepared, context), true);
  const QVariant answer = co_await std::move(waiting);
  // True needs finish(true), which only the restore button calls; a dialog that ends without an
  // answer counts as a no.
  co_return answer.isValid() && answer.toBool();
}

QString BackupFilePicker::filter() { return QStringLiteral("Vellumo (*.vellumo *.zip)"); }

// The save panel calls this too. Both pickers pass a QPointer that may have become null during
// their wait, so a null or hidden window is simply skipped.
void BackupFilePicker::giveKeyboardBack(QWidget* window) {
  // The window manager may hand the keyboard back to the window while the
  // toolkit still counts the closing panel as modal over it; asking for the
  // window again makes it the active one once the panel is gone.
  if (window && window->isVisible()) window->activateWindow();
}

QCoro::Task<std::optional<std::filesystem::path>> BackupFilePicker::pick(QWidget* context) {
  // Opened without a nested event loop: the workspace (and this panel's
  // parent) may go while it shows.
  QPointer<QWidget> window = context ? context->window() : nullptr;
  // The window is the parent and deletes the panel when it goes; the QPointer then reads null,
  // which is tested after the wait.
  QPointer<QFileDialog> panel = new QFileDialog(window);
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setNameFilter(filter());
  panel->setWindowModality(Qt::WindowModal);
  // A panel that goes with its window never finishes: its end ends the wait.
  auto finished = untilSignalOrDestroyed(panel.data(), &QDialog::finished);
  // Opened only after the wait has been set up, so the panel's end cannot be missed.
  panel->open();
  co_await std::move(finished);
  giveKeyboardBack(window);
  if (!panel) co_return std::nullopt;
  const int code = panel->result();
  const QStringList chosen = panel->selectedFiles();
  panel->deleteLater();
  // A cancelled panel can still list a selected file, so the result code is tested as well as the
  // list.
  if (code != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
  co_return std::filesystem::path(chosen.front().toStdString());
}

}  // namespace vellumo
