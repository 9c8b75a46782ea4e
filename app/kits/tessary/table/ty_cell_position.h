// The small values of the data table: a cell's position, the state handed
// to the owner's cell builder, how a cell was activated and how an edit
// ended.
#pragma once
#include <QtCore/QString>
#include <optional>

namespace vellumo::kits {

struct TyCellPosition {
  int row = 0;     // 0 is the first data row; the header is not counted
  int column = 0;  // index into the table's columns

  friend bool operator==(const TyCellPosition&, const TyCellPosition&) = default;
};
// "TyCellPosition(row, column)".
QString textForm(const TyCellPosition& position);

using TyOptionalCell = std::optional<TyCellPosition>;

struct TyCellState {
  bool active = false;      // the selected cell
  bool editing = false;     // the cell being edited
  bool rowHovered = false;  // the pointer is over this cell's row

  friend bool operator==(const TyCellState&, const TyCellState&) = default;
};

enum class TyCellActivation { click, doubleClick, enter, f2, space };
QString textForm(TyCellActivation activation);

enum class TyCellExit { cancel, commit, next, previous };
QString textForm(TyCellExit exit);

}  // namespace vellumo::kits
