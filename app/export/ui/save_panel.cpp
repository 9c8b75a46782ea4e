/*
 * Shows the desktop's save dialog without blocking and hands its result to the waiting coroutine
 * through a signal. Two events can answer: the panel finishing, with a path or none, and the panel
 * being destroyed, with none. The first one ends the wait. The receiver lives in the coroutine's
 * frame, so the handlers reach it through a QPointer.
 */
#include "export/ui/save_panel.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

#include <QCoroSignal>

namespace vellumo {
namespace {

// Carries the panel's answer to the coroutine that waits for it.
class SaveAnswer final : public QObject {
  Q_OBJECT
 signals:
  void given(std::optional<std::filesystem::path> chosen);
};

}  // namespace

QString QtSavePanel::filterOf(const QString& typeLabel, const QStringList& extensions) {
  QStringList globs;
  for (const QString& extension : extensions) globs.push_back(QStringLiteral("*.") + extension);
  // An empty list leaves empty brackets, as in "ZIP ()".
  return typeLabel + QStringLiteral(" (") + globs.join(' ') + QStringLiteral(")");
}

QCoro::Task<std::optional<std::filesystem::path>> QtSavePanel::chooseSaveLocation(QWidget* context,
                                                                                            QString typeLabel,
                                                                                            QStringList extensions,
                                                                                            QString suggestedName) {
  auto* panel = new QFileDialog(context ? context->window() : nullptr);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setNameFilter(filterOf(typeLabel, extensions));
  if (!extensions.isEmpty()) panel->setDefaultSuffix(extensions.first());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when the documents folder does not exist on disk.
  panel->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
  panel->selectFile(suggestedName);
  panel->setWindowModality(Qt::WindowModal);
  // The answer travels through `answer`, which lives in this frame; a panel
  // that goes without finishing (its window closed first) answers none.
  SaveAnswer answer;
  QPointer<SaveAnswer> waiting = &answer;
  QObject::connect(panel, &QFileDialog::finished, panel, [panel, waiting](int result) {
    const QStringList files = panel->selectedFiles();
    std::optional<std::filesystem::path> chosen;
    // Rejecting the panel leaves `chosen` empty even if a file name is still selected in it.
    if (result == QDialog::Accepted && !files.isEmpty())
      chosen = std::filesystem::path(QDir::toNativeSeparators(files.first()).toStdString());
    // Asked for before the answer is sent, as that may resume the coroutine and end its frame. The
    // deletion itself waits for the event loop, so the panel outlives its own signal.
    panel->deleteLater();
    if (waiting) emit waiting->given(chosen);
  });
  // Using `answer` as the context drops this connection when the frame goes, so the usual deletion
  // after a finished panel does not answer a second time.
  QObject::connect(panel, &QObject::destroyed, &answer, [waiting] {
    if (waiting) emit waiting->given(std::nullopt);
  });
  auto given = qCoro(&answer, &SaveAnswer::given);
  panel->open();
  const std::optional<std::filesystem::path> chosen = co_await std::move(given);
  co_return chosen;
}

}  // namespace vellumo

#include "save_panel.moc"
