// TySystemMenu: a top-level menu converted for the Apple system menu bar.
//
// Dividers split the entries into groups (never an empty one); a menu of
// exactly one group holds its items directly. Items carry the Apple key
// combination and an action only when active; provided items are kept when
// the platform offers them. Built and tested everywhere; only the macOS
// menu bar reads it.
#pragma once
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"

namespace vellumo::kits {

struct TySystemMenu;

struct TySystemMenuItem {
  QString label;
  std::optional<TyKeyCombo> shortcut;
  std::function<void()> action;  // empty: shown disabled
  std::optional<TyProvidedMenuItemType> provided;
  std::shared_ptr<TySystemMenu> submenu;
};

struct TySystemMenu {
  QString title;
  // One group: the menu's entries directly; several: separated groups.
  std::vector<std::vector<TySystemMenuItem>> groups;
  bool isFlat() const { return groups.size() == 1; }

  static TySystemMenu convert(const TySubmenu& menu,
                              const std::function<bool(TyProvidedMenuItemType)>& offered = [](TyProvidedMenuItemType) { return true; });
};

}  // namespace vellumo::kits
