#include "startup/ui/workspace_screens.h"

namespace vellumo::WorkspaceScreens {

void install(PaneScreens& /*screens*/, InspectorSlot& /*inspector*/, const WorkspaceScreenParts& /*parts*/) {
  // No pane screen or inspector of this build is registered yet: every
  // route shows the placeholder, and the inspector column the "Info" panel.
}

}  // namespace vellumo::WorkspaceScreens
