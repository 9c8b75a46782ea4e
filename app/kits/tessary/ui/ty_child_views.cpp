/*
 * Swaps the child views a control holds for its owner and wires menu entries to a region.
 */
#include "kits/tessary/ui/ty_child_views.h"

#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo::kits {

bool tyAdoptView(QWidget* owner, QWidget*& slot, QWidget* view, bool shown) {
  if (slot == view) return false;
  // Deferred, because the old view may be replaced from inside one of its own handlers.
  if (slot) slot->deleteLater();
  slot = view;
  if (view) {
    view->setParent(owner);
    view->setVisible(shown);
  }
  return true;
}

void tySetMenuItems(TyInteractive* region, const std::vector<TyMenuEntry>& entries) {
  if (entries.empty()) {
    region->setOnContextMenu({});
    return;
  }
  // Captured by reference, so later edits to the list show at the next opening.
  region->setOnContextMenu([region, &entries](QPoint at) { TyContextMenu::show(region, entries, at); });
}

}  // namespace vellumo::kits
