// The data table's keyboard navigation, without a widget.
//
// TyTableShape answers which rows exist and may be selected. The free
// functions walk it (group rows are skipped; moves never wrap, Tab order
// does). TyTableKeys::handle applies the table's key table to a key event
// through a TyTableKeyTarget: the table widget in the program, a recorder in
// tests.
#pragma once
#include <functional>

#include "kits/tessary/table/ty_cell_position.h"

class QKeyEvent;

namespace vellumo::kits {

struct TyTableShape {
  int rows = 0;
  int columns = 0;
  std::function<bool(int row)> isRowFocusable;

  bool focusable(int row) const { return !isRowFocusable || isRowFocusable(row); }
};

// The first focusable row from `start` walking by `step`; none off the rows.
std::optional<int> nextFocusableRow(const TyTableShape& shape, int start, int step);
// Column 0 of the first focusable row.
TyOptionalCell firstCell(const TyTableShape& shape);
// Where moveBy(dr, dc) selects: the first cell without a selection, else the
// clamped move that never lands on a group row nor runs against its
// direction. None: nothing to select.
TyOptionalCell moveTarget(const TyTableShape& shape, const TyOptionalCell& selected, int dr, int dc);
// The next (previous) cell in Tab order, across rows.
TyOptionalCell nextCell(const TyTableShape& shape, const TyCellPosition& p, bool forward);

// A key event as the table's rules read it.
struct TyTableKey {
  int key = 0;
  bool primary = false;  // Command on Apple platforms, Control elsewhere
  bool other = false;    // Control on Apple platforms, Meta elsewhere
  bool alt = false;
  bool shift = false;
  bool repeat = false;

  static TyTableKey from(const QKeyEvent& event, bool applePlatform);
};

class TyTableKeyTarget {
 public:
  virtual TyTableShape shape() const = 0;
  virtual TyOptionalCell selected() const = 0;
  virtual void select(TyOptionalCell position) = 0;  // with reveal
  virtual int pageSize() const = 0;
  virtual void activate(const TyCellPosition& position, TyCellActivation kind) = 0;
  virtual void showSelectedColumnMenu() = 0;
  virtual void showSelectedRowMenu() = 0;
  virtual ~TyTableKeyTarget() = default;
};

struct TyTableKeys {
  // True when the key was handled (it goes no further).
  static bool handle(const TyTableKey& key, TyTableKeyTarget& target);
};

}  // namespace vellumo::kits
