/*
 * Turns the path into a local file URL and passes it to QDesktopServices.
 */
#include "attachments/ui/default_app.h"

#include <QDesktopServices>
#include <QUrl>

namespace vellumo {

bool openInDefaultApp(const std::filesystem::path& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

}  // namespace vellumo
