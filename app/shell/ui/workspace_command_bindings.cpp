/*
 * Sets two application commands to lambdas holding copies of the services they use. A command
 * whose service is absent keeps what `app` already had.
 */
#include "shell/ui/workspace_command_bindings.h"

#include <QtGui/QDesktopServices>

#include "search/ui/search_palette_opener.h"
#include "shell/workspace_operations.h"

namespace vellumo::WorkspaceCommandBindings {

void bind(AppCommands& app, WorkspaceCommandServices services) {
  if (!services.openExternal) services.openExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  if (services.search) {
    app.openSearch = [window = services.window, search = services.search, locked = services.locked] {
      // The lock is queried at each opening, not at binding; without a `locked` function the
      // palette opens as unlocked.
      if (window) search->open(window, locked && locked());
    };
  }
  if (services.logsFolder) {
    app.showTechnicalLog = [folder = services.logsFolder, open = services.openExternal] {
      WorkspaceOperations::openLogsFolder(folder, open);
    };
  }
}

}  // namespace vellumo::WorkspaceCommandBindings
