// TyDataTableController: the selected and the edited cell of one data
// table, created and kept by the table's owner.
//
// A change notifier: listeners hear every change once. The controller
// serves one table at a time; the attached table is asked to reveal cells,
// to find the next cell in Tab order and to take the keyboard focus back
// when an edit ends.
#pragma once
#include <functional>

#include "kits/tessary/table/ty_cell_position.h"
#include "kits/tessary/table/ty_listeners.h"

namespace vellumo::kits {

// What the controller asks of the table it is attached to.
class TyDataTableHost {
 public:
  virtual void revealCell(const TyCellPosition& position) = 0;
  virtual TyOptionalCell nextCell(const TyCellPosition& position, bool forward) const = 0;
  virtual void restoreFocus() = 0;
  virtual ~TyDataTableHost() = default;
};

class TyDataTableController {
 public:
  TyDataTableController() = default;
  TyDataTableController(const TyDataTableController&) = delete;
  TyDataTableController& operator=(const TyDataTableController&) = delete;

  const TyOptionalCell& selected() const { return selected_; }
  const TyOptionalCell& editing() const { return editing_; }
  TyDataTableHost* table() const { return table_; }

  // Selects `position` (none clears) and, when asked, reveals it.
  void select(TyOptionalCell position, bool reveal = true);
  void beginEdit(const TyCellPosition& position);
  // Ends the edit; next and previous move the selection along the Tab order.
  void endEdit(TyCellExit exit);
  void reveal(const TyCellPosition& position);
  // Clears the selected and the edited cell when they lie outside.
  void clampTo(int rows, int columns);

  void attach(TyDataTableHost* table) { table_ = table; }
  // Clears the link only when it still points to `table`.
  void detach(const TyDataTableHost* table) {
    if (table_ == table) table_ = nullptr;
  }

  Subscription listen(std::function<void()> listener) { return listeners_.listen(std::move(listener)); }

 private:
  void notify() { listeners_.notify(); }

  TyOptionalCell selected_, editing_;
  TyDataTableHost* table_ = nullptr;
  TyListeners<> listeners_;
};

}  // namespace vellumo::kits
