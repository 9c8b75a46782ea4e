// The workspace commands this shell answers itself, bound into the
// application's commands: opening the quick search over the window and
// showing the technical log's folder. The page link and mention commands
// of the inspector are WorkspaceOperations, called with the same services.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>

#include "shell/workspace_actions.h"

namespace vellumo {

struct SearchPaletteOpener;

struct WorkspaceCommandServices {
  // The window the palette opens over; nothing opens once it is gone.
  QPointer<QWidget> window;
  // Must outlive the bound commands; none: no quick search.
  const SearchPaletteOpener* search = nullptr;
  std::function<bool()> locked;
  std::function<std::filesystem::path()> logsFolder;
  // The system's handler of an address (the file manager for a folder);
  // empty: the desktop services.
  std::function<bool(const QUrl&)> openExternal;
};

namespace WorkspaceCommandBindings {
// Sets `openSearch` and `showTechnicalLog` of `app`.
void bind(AppCommands& app, WorkspaceCommandServices services);
}

}  // namespace vellumo
