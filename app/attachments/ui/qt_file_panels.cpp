#include "attachments/ui/qt_file_panels.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>

#include "platform/signal_or_destroyed.h"

namespace vellumo {

QString QtFilePanels::filterOf(const FileTypeGroup& group) {
  QStringList patterns;
  for (const QString& ext : group.extensions) patterns << QStringLiteral("*.") + ext;
  return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::vector<std::filesystem::path>> QtFilePanels::openFile(std::vector<FileTypeGroup> groups) {
  // Not modal to the event loop: the UI thread goes on while it is open.
  auto* dialog = new QFileDialog(parent_);
  dialog->setObjectName(QStringLiteral("file-panel"));
  dialog->setFileMode(QFileDialog::ExistingFiles);
  QStringList filters;
  for (const FileTypeGroup& group : groups) filters << filterOf(group);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  // Taken as the panel accepts them: by the time this coroutine resumes,
  // the panel may already be on its way out.
  auto selected = std::make_shared<QStringList>();
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                   [selected](const QStringList& files) { *selected = files; });
  // The panel ends with an answer, or without one when the window it
  // belongs to goes first (a closed pane): either way the wait ends.
  auto ended = untilSignalOrDestroyed(dialog, &QFileDialog::finished);
  QPointer<QFileDialog> open(dialog);
  dialog->open();
  co_await std::move(ended);
  if (open) open->deleteLater();
  std::vector<std::filesystem::path> chosen;
  for (const QString& file : *selected) chosen.emplace_back(file.toStdString());
  co_return chosen;
}

}  // namespace vellumo
