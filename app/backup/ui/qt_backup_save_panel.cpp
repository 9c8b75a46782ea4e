#include "backup/ui/qt_backup_save_panel.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

#include "backup/ui/restore_dialogs.h"
#include "platform/signal_or_destroyed.h"

namespace vellumo {

QString QtBackupSavePanel::nameFilter() { return QStringLiteral("Vellumo (*.vellumo *.zip)"); }

QCoro::Task<std::optional<std::filesystem::path>> QtBackupSavePanel::pickSaveLocation(QWidget* context,
                                                                                      QString suggestedName) {
  // Not modal to the event loop: the UI thread goes on while it is open.
  QPointer<QWidget> window = context ? context->window() : nullptr;
  auto* panel = new QFileDialog(window);
  panel->setObjectName(QStringLiteral("backup-save-panel"));
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setNameFilter(nameFilter());
  // The documents folder where there is one, else the home folder (never
  // the program's working folder).
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  panel->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
  panel->selectFile(suggestedName);
  auto selected = std::make_shared<QStringList>();
  QObject::connect(panel, &QFileDialog::filesSelected, panel, [selected](const QStringList& files) { *selected = files; });
  // The wait ends with the panel's answer, or without one when the window
  // it belongs to goes first.
  auto ended = untilSignalOrDestroyed(panel, &QFileDialog::finished);
  QPointer<QFileDialog> open(panel);
  panel->open();
  co_await std::move(ended);
  if (open) open->deleteLater();
  BackupFilePicker::giveKeyboardBack(window);
  if (selected->isEmpty()) co_return std::nullopt;
  co_return std::filesystem::path(QDir::toNativeSeparators(selected->front()).toStdString());
}

}  // namespace vellumo
