// ScreenServices: the services of the program's screens, taken from the
// container where the program is composed. Each screen gets them by
// constructor and never reaches the container itself; a provider asks the
// container when the screen uses it, so a screen built before a workspace
// swap reaches the services of the new workspace.
//
// The container must outlive everything made from these. UI thread only.
#pragma once

#include "startup/ui/account_page.h"
#include "startup/ui/start_phase_screens.h"
#include "startup/ui/workspace_root_view.h"

namespace vellumo {

class ServiceLocator;

namespace ScreenServices {

// What the start-phase screens and the workspace screens below them reach.
StartPhaseScreens::Services startPhase(ServiceLocator& services);
WorkspaceRootView::Services workspace(ServiceLocator& services);
AccountPage::Services accountPage(ServiceLocator& services);

}  // namespace ScreenServices
}  // namespace vellumo
