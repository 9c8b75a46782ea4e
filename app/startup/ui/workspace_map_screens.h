// The map in the workspace: the screen a map route shows, the inspector
// column's map panel (preview and filters of the map shown), and the
// inspector's Local Map tab, over the container's graph services.
#pragma once

#include <functional>

#include "shell/inspector/ui/inspector_panel.h"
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

// Registers the map route's screen and the map panel of the inspector;
// gives the builder of the inspector's local map.
decltype(InspectorPanelParts::localMap) install(PaneScreens& screens, InspectorSlot& inspector, Parts parts);

}  // namespace WorkspaceMapScreens
}  // namespace vellumo
