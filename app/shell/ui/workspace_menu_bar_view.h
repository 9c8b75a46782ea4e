// WorkspaceMenuBarView: the menu bar model on a real QMenuBar — the menus
// inside the window off Apple platforms.
//
// Items show their combination as a label only: the keys themselves are
// bound once by the workspace's key bindings, so that a key never has two
// owners. Platform items (Services, Hide, Minimize, ...) belong to Apple's
// own menu bar and are left out here.
#pragma once

#include "shell/workspace_menu_bar.h"

class QMenu;
class QMenuBar;

namespace vellumo {

namespace WorkspaceMenuBarView {
// Replaces every menu of `menuBar` by the model's.
void fill(QMenuBar& menuBar, const TyMenuBar& model, bool applePlatform);
}  // namespace WorkspaceMenuBarView

}  // namespace vellumo
