/*
 * Turns a menu and, by recursion, its submenus into groups of items for the system menu bar,
 * copying labels, shortcuts and actions.
 */
#include "kits/tessary/ty_system_menu.h"

namespace vellumo::kits {

TySystemMenu TySystemMenu::convert(const TySubmenu& menu, const std::function<bool(TyProvidedMenuItemType)>& offered) {
  TySystemMenu out;
  out.title = menu.label;
  // Submenus pass through here too, so a disabled one keeps its row but has nothing inside.
  if (!menu.enabled) return out;
  std::vector<TySystemMenuItem> group;
  auto close = [&] {
    if (!group.empty()) out.groups.push_back(std::move(group));
    // A moved-from vector has no guaranteed content; clearing it gives the next group an empty
    // start.
    group.clear();
  };
  for (const auto& e : menu.items) {
    if (const auto* item = e.item()) {
      TySystemMenuItem m;
      m.label = item->label;
      if (item->shortcut) m.shortcut = item->shortcut->apple;
      if (item->isActive()) m.action = item->onSelected;
      group.push_back(std::move(m));
    } else if (const auto* sub = e.submenu()) {
      TySystemMenuItem m;
      m.label = sub->label;
      m.submenu = std::make_shared<TySystemMenu>(convert(*sub, offered));
      group.push_back(std::move(m));
    } else if (e.isDivider()) {
      close();
    } else if (const auto* p = e.provided()) {
      if (offered(p->type)) group.push_back({.provided = p->type});
    }
  }
  // The last group has no divider after it to close it.
  close();
  return out;
}

}  // namespace vellumo::kits
