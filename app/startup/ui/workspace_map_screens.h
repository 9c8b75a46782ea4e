// The map in the workspace: the screen a map route shows, the inspector
// column's map panel (preview and filters of the map shown), and the
// inspector's Local Map tab, over the program's graph services.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/provider.h"

#include "shell/ui/pane_screens.h"
#include "shell/ui/workspace_inspector_column.h"

namespace vellumo {

class DesktopLayoutController;
class PageNavigator;
class GraphController;
class PagePreviewText;

namespace WorkspaceMapScreens {

struct Services {
  // A new controller for each map, centred on a page or over all pages.
  Provider<GraphController, std::optional<std::string>> graph;
  Provider<PagePreviewText> previews;
};

struct Parts {
  Services services;
  // Outlives every screen built.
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
