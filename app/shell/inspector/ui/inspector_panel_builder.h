// buildInspectorPanel: the inspector of a page from the service container,
// for the workspace's inspector column.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/inspector/ui/inspector_panel.h"

namespace vellumo {

class ServiceLocator;

// A new panel for `pageUid` showing the stored `tab`, with a controller of
// its own from `services` (InspectorController for the uid) and the
// database's children watch. `pageMenu` builds a child's page menu.
InspectorPanel* buildInspectorPanel(ServiceLocator& services, std::string pageUid, int tab,
                                    InspectorPanelCallbacks callbacks,
                                    std::function<std::vector<kits::TyMenuEntry>(const Page&)> pageMenu = {},
                                    QWidget* parent = nullptr, decltype(InspectorPanelParts::localMap) localMap = {},
                                    decltype(InspectorPanelParts::propertiesPanel) propertiesPanel = {});

}  // namespace vellumo
