// The workspace's platform menu bar, its keyboard shortcuts dialog and the
// palette's action group, as models rebuilt from the current commands on
// every build of the workspace, so that enabling, check marks and labels
// follow the state at once.
//
// On Apple platforms the bar starts with the application menu and has a
// Window menu; elsewhere About, Settings and Quit move into the Help and
// File menus.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "shell/shell_texts.h"
#include "shell/workspace_actions.h"
#include "shell/workspace_shortcuts.h"

namespace vellumo {

// Items the platform supplies itself (Apple platforms only).
enum class PlatformMenuItem { services, hide, hideOthers, showAll, minimize, zoom, bringAllToFront };

struct TyMenuEntry {
  enum class Kind { item, separator, submenu, platform };
  Kind kind = Kind::item;
  QString label;
  std::optional<TyShortcut> shortcut;
  Command handler;
  bool enabled = false;
  std::optional<bool> checked;  // none: no check mark shown
  std::vector<TyMenuEntry> children;
  PlatformMenuItem platformItem = PlatformMenuItem::services;
};

struct TyMenu {
  QString title;
  std::vector<TyMenuEntry> entries;
};

struct TyMenuBar {
  std::vector<TyMenu> menus;
};

struct ShortcutRow {
  QString label;
  TyShortcut keys;
};

struct ShortcutSection {
  QString title;
  std::vector<ShortcutRow> rows;
};

// One item of the palette's action group.
struct TyCommandItem {
  std::string id;
  QString title;
  std::string icon;
  std::optional<TyShortcut> shortcut;
  bool enabled = true;
  QString hint;
  Command handler;
  bool closeOnSelect = true;
};

namespace WorkspaceShell {
// While locked the commands shrink to quitting and closing the window and
// the editor items have no handlers.
TyMenuBar menuBar(const ShellTexts& texts, const WorkspaceActions& actions, bool inspectorVisible, bool locked,
                  bool sidebarVisible, bool applePlatform);
// The sections of the keyboard shortcuts dialog, in order.
std::vector<ShortcutSection> shortcutSections(const ShellTexts& texts);
// The eight items of the palette's action group.
std::vector<TyCommandItem> actions(const ShellTexts& texts, const WorkspaceActions& actions, bool sidebarVisible,
                                   bool signedIn);
}  // namespace WorkspaceShell

}  // namespace vellumo
