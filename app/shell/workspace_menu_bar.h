// The workspace's platform menu bar, its keyboard shortcuts dialog and the
// palette's action group, as models rebuilt from the current commands on
// every build of the workspace, so that enabling, check marks and labels
// follow the state at once.
//
// On Apple platforms the bar starts with the application menu and has a
// Window menu; elsewhere About, Settings and Quit move into the Help and
// File menus.
#pragma once

#include <vector>

#include <QString>

#include "kits/tessary/palette/ty_command_item.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ty_shortcut_groups.h"
#include "shell/shell_texts.h"
#include "shell/workspace_actions.h"
#include "shell/workspace_shortcuts.h"

namespace vellumo {

// The menus are the desktop kit's entries: one TySubmenu a menu, holding
// TyMenuItems (an item without a handler is disabled), TyMenuDividers,
// submenus and, on Apple platforms, the items the platform provides itself.
using kits::TyMenuDivider;
using kits::TyMenuEntry;
using kits::TyMenuItem;
using kits::TyProvidedMenuItem;
using kits::TyProvidedMenuItemType;
using kits::TySubmenu;
using MenuBarModel = std::vector<TySubmenu>;

// The keyboard shortcuts dialog's sections are the kit's groups.
using kits::TyShortcutEntry;
using kits::TyShortcutGroup;

// The palette's action group holds the kit's command items.
using kits::TyCommandItem;

namespace WorkspaceShell {
// While locked the commands shrink to quitting and closing the window and
// the editor items have no handlers.
MenuBarModel menuBar(const ShellTexts& texts, const WorkspaceActions& actions, bool inspectorVisible, bool locked,
                  bool sidebarVisible, bool applePlatform);
// The sections of the keyboard shortcuts dialog, in order.
std::vector<TyShortcutGroup> shortcutSections(const ShellTexts& texts);
// The eight items of the palette's action group.
std::vector<TyCommandItem> actions(const ShellTexts& texts, const WorkspaceActions& actions, bool sidebarVisible,
                                   bool signedIn);
}  // namespace WorkspaceShell

}  // namespace vellumo
