// The map in the workspace: the screen a map route shows, the inspector
// column's map panel (preview and filters of the map shown), and the
// inspector's Local Map tab, over the container's graph services.
#pragma once

#include <functional>
#include <string>

#include "shell/ui/pane_screens.h"
#include "shell/ui/workspace_inspector_column.h"

namespace vellumo {

class DesktopLayoutController;
class PageNavigator;
class ServiceLocator;

namespace WorkspaceMapScreens {

struct Parts {
  // Both outlive every screen built.
  ServiceLocator& services;
  PageNavigator& navigator;
  // The window's desktop layout once it is known (none before).
  std::function<DesktopLayoutController*()> layout;
};

// The inspector's Local Map view of a page (as the inspector panel takes it).
using LocalMapBuilder = std::function<QWidget*(const std::string& uid, std::function<void(const std::string&)> openPage,
                                               std::function<void()> openInMap, QWidget* parent)>;

// Registers the map route's screen and the map panel of the inspector;
// gives the builder of the inspector's local map.
LocalMapBuilder install(PaneScreens& screens, InspectorSlot& inspector, Parts parts);

}  // namespace WorkspaceMapScreens
}  // namespace vellumo
