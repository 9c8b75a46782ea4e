/*
 * Turns a key press into a table action in two steps: TyTableKey::from reduces the Qt event to a
 * key and platform-neutral modifiers, then TyTableKeys::handle matches them and calls the target.
 * The walking functions only compute positions from the shape they are given; the selection stays
 * with the target, which is read through selected() and changed through select(). A false result
 * means nothing was done and the key is left to the caller.
 */
#include "kits/tessary/table/ty_table_navigation.h"

#include <QtGui/QKeyEvent>
#include <algorithm>

namespace vellumo::kits {

std::optional<int> nextFocusableRow(const TyTableShape& shape, int start, int step) {
  // A zero step would loop forever on a start row that is not focusable.
  if (step == 0) return std::nullopt;
  for (int r = start; r >= 0 && r < shape.rows; r += step) {
    if (shape.focusable(r)) return r;
  }
  return std::nullopt;
}

TyOptionalCell firstCell(const TyTableShape& shape) {
  if (shape.columns <= 0) return std::nullopt;
  const auto row = nextFocusableRow(shape, 0, +1);
  if (!row) return std::nullopt;
  return TyCellPosition{*row, 0};
}

TyOptionalCell moveTarget(const TyTableShape& shape, const TyOptionalCell& selected, int dr, int dc) {
  if (shape.columns <= 0 || shape.rows <= 0) return std::nullopt;
  if (!selected) return firstCell(shape);
  // A selected row past the end counts as the last row.
  int r = std::clamp(selected->row, 0, shape.rows - 1);
  if (dr != 0) {
    const int t = std::clamp(r + dr, 0, shape.rows - 1);
    const int s = dr > 0 ? 1 : -1;
    auto f = nextFocusableRow(shape, t, s);
    // Nothing lies further on, so look back from the target: with rows 0 to 4 and row 4 a group
    // row, Down from row 3 tries 4, then falls back to 3 and stays there.
    if (!f) f = nextFocusableRow(shape, t, -s);
    // This fails only when the current row is itself not focusable: from group row 3 with row 4
    // also a group row, the walk back finds 2, which would be upwards on a Down key, so the row is
    // kept.
    if (f && (*f - r) * s >= 0) r = *f;
  }
  const int c = std::clamp(selected->column + dc, 0, shape.columns - 1);
  return TyCellPosition{r, c};
}

TyOptionalCell nextCell(const TyTableShape& shape, const TyCellPosition& p, bool forward) {
  if (shape.columns <= 0) return std::nullopt;
  if (forward) {
    if (p.column + 1 < shape.columns) return TyCellPosition{p.row, p.column + 1};
    // Past the last column the search starts one row down, and after the last focusable row it
    // gives none, which handle reports as not handled.
    const auto row = nextFocusableRow(shape, p.row + 1, +1);
    if (!row) return std::nullopt;
    return TyCellPosition{*row, 0};
  }
  if (p.column >= 1) return TyCellPosition{p.row, p.column - 1};
  const auto row = nextFocusableRow(shape, p.row - 1, -1);
  if (!row) return std::nullopt;
  return TyCellPosition{*row, shape.columns - 1};
}

TyTableKey TyTableKey::from(const QKeyEvent& e, bool apple) {
  const Qt::KeyboardModifiers m = e.modifiers();
  // Qt names the physical Control key Meta on macOS, and Command Control.
#if defined(Q_OS_MACOS)
  const bool control = m & Qt::MetaModifier, command = m & Qt::ControlModifier;
#else
  const bool control = m & Qt::ControlModifier, command = m & Qt::MetaModifier;
#endif
  TyTableKey k;
  // Qt sends Shift+Tab as Key_Backtab; folding it into Tab plus shift gives handle a single key to
  // test.
  k.key = e.key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : e.key();
  k.primary = apple ? command : control;
  k.other = apple ? control : command;
  k.alt = m & Qt::AltModifier;
  k.shift = (m & Qt::ShiftModifier) || e.key() == Qt::Key_Backtab;
  k.repeat = e.isAutoRepeat();
  return k;
}

namespace {

bool isNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

void moveBy(TyTableKeyTarget& t, int dr, int dc) {
  const auto target = moveTarget(t.shape(), t.selected(), dr, dc);
  if (target) t.select(target);
}

bool navigate(const TyTableKey& k, TyTableKeyTarget& t) {
  const TyTableShape shape = t.shape();
  const TyOptionalCell sel = t.selected();
  switch (k.key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (k.primary) {
        const auto row = k.key == Qt::Key_Up ? nextFocusableRow(shape, 0, +1)
                                             : nextFocusableRow(shape, shape.rows - 1, -1);
        // The jump keeps the column, or takes column 0 when nothing is selected.
        if (row) t.select(TyCellPosition{*row, sel ? sel->column : 0});
        return true;
      }
      moveBy(t, k.key == Qt::Key_Up ? -1 : +1, 0);
      return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (k.primary) return false;
      moveBy(t, 0, k.key == Qt::Key_Left ? -1 : +1);
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (k.primary) return false;
      if (!sel) {
        // Without a selection moveTarget ignores both deltas and answers the first cell.
        moveBy(t, 0, 0);
        return true;
      }
      t.select(TyCellPosition{sel->row, k.key == Qt::Key_Home ? 0 : std::max(0, shape.columns - 1)});
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int page = t.pageSize();
      moveBy(t, k.key == Qt::Key_PageUp ? -page : page, 0);
      return true;
    }
    default:
      return false;
  }
}

std::optional<TyCellActivation> activationOf(int key) {
  switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return TyCellActivation::enter;
    case Qt::Key_Space: return TyCellActivation::space;
    case Qt::Key_F2: return TyCellActivation::f2;
    default: return std::nullopt;
  }
}

}  // namespace

bool TyTableKeys::handle(const TyTableKey& k, TyTableKeyTarget& t) {
  const TyOptionalCell sel = t.selected();
  // This test has to come before the navigation keys, which refuse Down while alt is held.
  if (k.key == Qt::Key_Down && k.alt && !k.primary && !k.other) {
    if (!sel || k.repeat) return false;
    t.showSelectedColumnMenu();
    return true;
  }
  if (isNavigationKey(k.key)) {
    if (k.alt || k.other) return false;
    return navigate(k, t);
  }
  if (k.key == Qt::Key_Tab) {
    if (k.primary || k.alt || k.other) return false;
    const TyTableShape shape = t.shape();
    const auto target = sel ? nextCell(shape, *sel, !k.shift) : firstCell(shape);
    if (!target) return false;
    t.select(target);
    return true;
  }
  if (const auto kind = activationOf(k.key)) {
    if (!sel || (k.key == Qt::Key_F2 && k.shift)) return false;
    // A held key is still reported as handled, so its repeats go no further, but it activates the
    // cell once.
    if (!k.repeat) t.activate(*sel, *kind);
    return true;
  }
  if (k.key == Qt::Key_Menu || (k.key == Qt::Key_F10 && k.shift)) {
    if (!sel) return false;
    if (!k.repeat) t.showSelectedRowMenu();
    return true;
  }
  if (k.key == Qt::Key_Escape) {
    if (!sel) return false;
    if (!k.repeat) t.select(std::nullopt);
    return true;
  }
  return false;
}

}  // namespace vellumo::kits
