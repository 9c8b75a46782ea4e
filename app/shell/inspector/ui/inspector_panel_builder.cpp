/*
 * Gathers what an InspectorPanel is built over, the controller and the database from the service
 * container and the menu, map and properties functions from the caller, and returns the new panel.
 */
#include "shell/inspector/ui/inspector_panel_builder.h"

#include "platform/service_locator.h"
#include "shell/inspector/inspector_controller.h"
#include "store/engine/app_database.h"

namespace vellumo {

InspectorPanel* buildInspectorPanel(ServiceLocator& services, std::string pageUid, int tab,
                                    InspectorPanelCallbacks callbacks,
                                    std::function<std::vector<kits::TyMenuEntry>(const Page&)> pageMenu,
                                    QWidget* parent, decltype(InspectorPanelParts::localMap) localMap,
                                    decltype(InspectorPanelParts::propertiesPanel) propertiesPanel) {
  // The controller look-up reads pageUid here, so the string is moved into the panel only in the
  // next statement; moving it earlier would leave the look-up with an unspecified uid.
  InspectorPanelParts parts{.controller = services.getWith<InspectorController, std::string>(pageUid),
                            .database = services.get<AppDatabase>(),
                            .pageMenu = std::move(pageMenu),
                            .localMap = std::move(localMap),
                            .propertiesPanel = std::move(propertiesPanel)};
  return new InspectorPanel(std::move(pageUid), tab, std::move(callbacks), std::move(parts), parent);
}

}  // namespace vellumo
