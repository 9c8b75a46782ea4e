/*
 * Shows a save dialog without blocking and gives back the chosen path. The finished handler stores
 * the path and schedules the panel's deletion; the coroutine wakes on the panel's destruction and
 * reads what was stored.
 */
#include "export/ui/save_location_chooser.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

#include <QCoroSignal>

namespace vellumo {

QString QtSaveLocationChooser::filterOf(const QString& typeLabel, const QStringList& extensions) {
  QStringList globs;
  for (const QString& extension : extensions) globs.push_back(QStringLiteral("*.") + extension);
  // Several extensions share one pair of brackets: "Text" with "txt" and "md" gives "Text (*.txt
  // *.md)".
  return typeLabel + QStringLiteral(" (") + globs.join(' ') + QStringLiteral(")");
}

QCoro::Task<std::optional<std::filesystem::path>> QtSaveLocationChooser::chooseSaveLocation(QWidget* context,
                                                                                            QString typeLabel,
                                                                                            QStringList extensions,
                                                                                            QString suggestedName) {
  auto* panel = new QFileDialog(context ? context->window() : nullptr);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setNameFilter(filterOf(typeLabel, extensions));
  if (!extensions.isEmpty()) panel->setDefaultSuffix(extensions.first());
  panel->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  panel->selectFile(suggestedName);
  panel->setWindowModality(Qt::WindowModal);
  // The answer is taken when the panel finishes; the wait ends when the
  // panel goes, which also covers a window that closes first.
  auto chosen = std::make_shared<std::optional<std::filesystem::path>>();
  // Stays none unless the panel was accepted with a file. deleteLater is needed for the wait to
  // end, and it lets the panel finish its own signal first.
  QObject::connect(panel, &QFileDialog::finished, panel, [panel, chosen](int result) {
    const QStringList files = panel->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty())
      *chosen = std::filesystem::path(QDir::toNativeSeparators(files.first()).toStdString());
    panel->deleteLater();
  });
  // Set up before the panel opens, while the pointer is certainly valid; after the wait the panel
  // must not be touched, and `chosen` is held apart from it for that reason.
  auto gone = qCoro(static_cast<QObject*>(panel), &QObject::destroyed);
  panel->open();
  co_await std::move(gone);
  co_return *chosen;
}

}  // namespace vellumo
