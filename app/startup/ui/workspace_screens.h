// Which screen a pane of the workspace shows for each kind of route, and
// which inspector the right-hand column shows for a page: the builders are
// registered here, over the container and the screen's collaborators. A
// kind left out shows the placeholder; no inspector builder shows "Info".
#pragma once

#include <functional>

#include "shell/ui/pane_screens.h"
#include "store/pages/page.h"
#include "shell/ui/workspace_inspector_column.h"

namespace vellumo {

class DesktopLayoutController;
class ServiceLocator;
class WorkspaceRootState;

struct WorkspaceScreenParts {
  // Both outlive every screen built.
  ServiceLocator& services;
  WorkspaceRootState& root;
  // A widget of the window the screens are shown in (dialogs, language).
  QWidget* window = nullptr;
  // Opens the quick-search palette; none while the program has none.
  std::function<void()> openSearch;
  // The window's desktop layout once it is known (none before).
  std::function<DesktopLayoutController*()> layout;
  // Opens the settings at their privacy section.
  std::function<void()> openPrivacySettings;
  // Makes a new tab's backup reminder; none: new tabs show none.
  std::function<QWidget*()> backupReminder;
  // Exports a collection as a CSV file over `context`; none: not offered.
  std::function<void(QWidget* context, const Page& collection)> exportCollection;
};

namespace WorkspaceScreens {
void install(PaneScreens& screens, InspectorSlot& inspector, const WorkspaceScreenParts& parts);
}

}  // namespace vellumo
