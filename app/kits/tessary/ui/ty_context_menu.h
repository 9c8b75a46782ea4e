// TyContextMenu: opens the kit's context menu at a point of the screen.
//
//   TyContextMenu::show(row, entries, globalPos, [] { /* closed */ });
//
// The menu lives in the opener's window overlay, above everything, and gives
// the focus back to whatever had it when it closes. The primary press that
// closes a menu on its own opener does not open it again (TyMenuDismissal).
// Returns the popup, or null when nothing opened.
#pragma once
#include <QtCore/QPoint>
#include <functional>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"

class QWidget;

namespace vellumo::kits {

class TyMenuPopup;

struct TyContextMenu {
  static TyMenuPopup* show(QWidget* opener, const std::vector<TyMenuEntry>& entries, QPoint globalPos,
                           std::function<void()> onClosed = {});
  // Opens `entries` under `button` (the dropdown, menu buttons, the menu
  // bar), 2 points below it, focusing row `focusRow` (-1: none).
  static TyMenuPopup* showBelow(QWidget* button, const std::vector<TyMenuEntry>& entries, int focusRow = -1,
                                double minWidth = 0, std::function<void()> onClosed = {});
  // The pointer route that counts presses and closes menus on an outside
  // click; installed by the first menu.
  static void ensureInputRoute();
};

}  // namespace vellumo::kits
