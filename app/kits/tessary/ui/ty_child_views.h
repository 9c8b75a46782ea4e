// Helpers of the controls that hold their owner's views (leading, trailing,
// avatar) and open a context menu of the owner's items.
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"

namespace vellumo::kits {

class TyInteractive;

// The size a child view asks for: its size hint within its minimum and
// maximum sizes, or its current size when it gives no hint (a plain widget
// with a fixed size).
inline QSize tyViewSize(const QWidget* view) {
  QSize s = view->sizeHint();
  if (!s.isValid()) s = view->size();
  return s.expandedTo(view->minimumSize()).boundedTo(view->maximumSize());
}

// Puts `view` in `slot` as a child of `owner`, shown unless `shown` is
// false; the view it replaces is deleted. Returns false when nothing changed.
bool tyAdoptView(QWidget* owner, QWidget*& slot, QWidget* view, bool shown = true);

// Gives `region` a context menu of `entries` (items, dividers, submenus)
// at the reported position, or none when the list is empty. `entries` must
// live as long as the region.
void tySetMenuItems(TyInteractive* region, const std::vector<TyMenuEntry>& entries);

}  // namespace vellumo::kits
