/*
 * Decides what a key means for a tree row and how far to scroll to show a row, as pure functions
 * over the flattened rows and plain numbers. The caller carries out the returned effect; nothing
 * here changes focus, expansion or scroll position.
 */
#include "kits/tessary/tree/ty_tree_keys.h"

#include <algorithm>

namespace vellumo::kits {

TyTreeKeyEffect treeKeyEffect(const TyTreeRows& rows, int i, const TyTreeKey& k) {
  using E = TyTreeKeyEffect;
  if (rows.rows.empty() || i < 0 || i >= int(rows.rows.size())) return {E::ignored};
  const TyTreeRow& row = rows.rows[std::size_t(i)];
  const int last = int(rows.rows.size()) - 1;
  const bool navigation = k.key == Qt::Key_Down || k.key == Qt::Key_Up || k.key == Qt::Key_Left ||
                          k.key == Qt::Key_Right || k.key == Qt::Key_Home || k.key == Qt::Key_End;
  // Shift does not block navigation, but Alt, Meta or Control leaves the key to whoever else
  // handles it.
  if (navigation && (k.alt || k.meta || k.control)) return {E::ignored};
  switch (k.key) {
    case Qt::Key_Down: return {E::moveFocus, std::min(i + 1, last)};
    case Qt::Key_Up: return {E::moveFocus, std::max(i - 1, 0)};
    case Qt::Key_Home: return {E::moveFocus, 0};
    case Qt::Key_End: return {E::moveFocus, last};
    case Qt::Key_Right:
      if (!row.hasChildren) return {E::consumed};
      if (!row.expanded) return {E::expand, i};
      // Children directly follow their parent in the flattened order, so i + 1 is the first child
      // when one is shown.
      return {E::moveFocus, std::min(i + 1, last)};
    case Qt::Key_Left:
      if (row.expanded) return {E::collapse, i};
      if (!row.parent) return {E::consumed};
      return {E::moveFocus, rows.find(*row.parent)};
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // On key-down only: holding Enter activates once.
      if (k.repeat) return {E::ignored};
      return {k.primary ? E::secondaryActivate : E::activate, i};
    case Qt::Key_Menu:
      return k.repeat ? E{E::ignored} : E{E::contextMenu, i};
    case Qt::Key_F10:
      if (!k.shift) return {E::ignored};
      return k.repeat ? E{E::ignored} : E{E::contextMenu, i};
    default:
      return {E::ignored};
  }
}

double treeScrollTarget(double segmentTop, int index, double rowHeight, double offset, double viewport,
                        double minOffset, double maxOffset) {
  if (index < 0) return offset;
  const double top = segmentTop + index * rowHeight;
  // With offset 100, viewport 200 and 30-high rows, a row at 290 ends at 320 and gives 120; a row
  // at 60 gives 60.
  double target = offset;
  if (top < offset) target = top;
  else if (top + rowHeight > offset + viewport) target = top + rowHeight - viewport;
  // The inner max keeps the bounds in order, as std::clamp requires.
  return std::clamp(target, minOffset, std::max(minOffset, maxOffset));
}

}  // namespace vellumo::kits
