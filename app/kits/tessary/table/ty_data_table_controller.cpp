/*
 * Changes the selected and edited cells, tells the listeners, then asks the attached table to
 * scroll or take focus. State is updated before listeners run, so they read the new cells. Without
 * a table the state changes still work, but next and previous leave the selection where it is.
 */
#include "kits/tessary/table/ty_data_table_controller.h"

namespace vellumo::kits {

void TyDataTableController::select(TyOptionalCell position, bool reveal) {
  if (position != selected_) {
    selected_ = position;
    notify();
  }
  // Outside the change test, so selecting the same cell again still scrolls it back into view.
  if (reveal && position && table_) table_->revealCell(*position);
}

void TyDataTableController::beginEdit(const TyCellPosition& position) {
  if (selected_ == position && editing_ == position) return;
  selected_ = position;
  editing_ = position;
  notify();
  if (table_) table_->revealCell(position);
}

void TyDataTableController::endEdit(TyCellExit exit) {
  if (!editing_) return;
  const TyCellPosition edited = *editing_;
  editing_.reset();
  TyOptionalCell moved;
  if ((exit == TyCellExit::next || exit == TyCellExit::previous) && table_) {
    moved = table_->nextCell(edited, exit == TyCellExit::next);
    if (moved) selected_ = moved;
  }
  notify();
  // The table is tested again because a listener may have detached it.
  if (moved && table_) table_->revealCell(*moved);
  if (table_) table_->restoreFocus();
}

void TyDataTableController::reveal(const TyCellPosition& position) {
  if (table_) table_->revealCell(position);
}

void TyDataTableController::clampTo(int rows, int columns) {
  const auto outside = [&](const TyOptionalCell& p) { return p && (p->row >= rows || p->column >= columns); };
  const bool selectedOut = outside(selected_), editingOut = outside(editing_);
  if (!selectedOut && !editingOut) return;
  if (selectedOut) selected_.reset();
  if (editingOut) editing_.reset();
  // One notification covers both cells.
  notify();
}

}  // namespace vellumo::kits
