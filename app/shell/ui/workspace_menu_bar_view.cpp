/*
 * Rebuilds a QMenuBar from the menu model, walking each menu's entries and recursing into
 * submenus. The actions copy what they need, so the model may go after `fill` returns.
 */
#include "shell/ui/workspace_menu_bar_view.h"

#include <QMenu>
#include <QMenuBar>

namespace vellumo {
namespace {

void addEntries(QMenu& menu, const std::vector<TyMenuEntry>& entries, bool apple) {
  for (const TyMenuEntry& entry : entries) {
    switch (entry.kind) {
      case TyMenuEntry::Kind::separator:
        menu.addSeparator();
        break;
      case TyMenuEntry::Kind::platform:
        break;
      case TyMenuEntry::Kind::submenu: {
        QMenu* sub = menu.addMenu(entry.label);
        sub->setEnabled(entry.enabled);
        addEntries(*sub, entry.children, apple);
        break;
      }
      case TyMenuEntry::Kind::item: {
        QString text = entry.label;
        // After a tab, the menu shows the text in its shortcut column.
        if (entry.shortcut) text += '\t' + shortcutLabel(entry.shortcut->activatorFor(apple), apple);
        QAction* action = menu.addAction(text);
        action->setEnabled(entry.enabled);
        // An unset `checked` leaves a plain item, while a set one holding false makes a checkable
        // item without its mark.
        if (entry.checked) {
          action->setCheckable(true);
          action->setChecked(*entry.checked);
        }
        // With the action as context, the connection ends when the action is destroyed. Items
        // without a handler are still shown.
        if (entry.handler) QObject::connect(action, &QAction::triggered, action, [handler = entry.handler] { handler(); });
        break;
      }
    }
  }
}

}  // namespace

namespace WorkspaceMenuBarView {

void fill(QMenuBar& menuBar, const TyMenuBar& model, bool apple) {
  // Without this a second fill would append the menus after the old ones.
  menuBar.clear();
  for (const TyMenu& menu : model.menus) {
    QMenu* shown = menuBar.addMenu(menu.title);
    addEntries(*shown, menu.entries, apple);
  }
}

}  // namespace WorkspaceMenuBarView

}  // namespace vellumo
