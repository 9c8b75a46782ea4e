#include "backup/ui/qt_backup_save_panel.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

#include "backup/ui/restore_dialogs.h"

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
  // it belongs to goes first; the relay is this frame's own and outlives
  // the panel.
  const auto relay = std::make_unique<QObject>();
  const auto end = [signal = relay.get()] { signal->setObjectName(QStringLiteral("ended")); };
  QObject::connect(panel, &QFileDialog::finished, relay.get(), end);
  QObject::connect(panel, &QObject::destroyed, relay.get(), end);
  QPointer<QFileDialog> open(panel);
  panel->open();
  co_await qCoro(relay.get(), &QObject::objectNameChanged);
  if (open) open->deleteLater();
  BackupFilePicker::giveKeyboardBack(window);
  if (selected->isEmpty()) co_return std::nullopt;
  co_return std::filesystem::path(QDir::toNativeSeparators(selected->front()).toStdString());
}

}  // namespace vellumo
