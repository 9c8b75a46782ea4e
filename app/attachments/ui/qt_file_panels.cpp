#include "attachments/ui/qt_file_panels.h"

#include <QCoroSignal>
#include <QFileDialog>

namespace vellumo {

QString QtFilePanels::filterOf(const FileTypeGroup& group) {
  QStringList patterns;
  for (const QString& ext : group.extensions) patterns << QStringLiteral("*.") + ext;
  return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::vector<std::filesystem::path>> QtFilePanels::openFile(std::vector<FileTypeGroup> groups) {
  // Not modal to the event loop: the UI thread goes on while it is open.
  QPointer<QFileDialog> dialog = new QFileDialog(parent_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  QStringList filters;
  for (const FileTypeGroup& group : groups) filters << filterOf(group);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  dialog->open();
  const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
  std::vector<std::filesystem::path> chosen;
  if (dialog && result == QDialog::Accepted) {
    for (const QString& file : dialog->selectedFiles()) chosen.emplace_back(file.toStdString());
  }
  co_return chosen;
}

}  // namespace vellumo
