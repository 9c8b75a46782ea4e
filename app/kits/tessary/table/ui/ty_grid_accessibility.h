// TyGridAccessibility: the data table's rows and cells as assistive
// technology sees them, without a widget per cell.
//
// The scrolling body layer answers with one Row object per visible row;
// each row holds one Cell object per visible column (frozen ones first),
// named by the owner, selected while it is the table's selected cell, with
// a press action that selects and activates it as a click would. The
// objects are made on first request and dropped once their row or column
// scrolls out of view or the table's parameters change.
#pragma once
#include <QtGui/QAccessible>
#include <QtCore/QPointer>
#include <unordered_map>
#include <vector>

#include "kits/tessary/table/ty_cell_position.h"

class QWidget;

namespace vellumo::kits {

class TyDataTable;

class TyGridAccessibility {
 public:
  explicit TyGridAccessibility(TyDataTable* table);
  ~TyGridAccessibility();
  TyGridAccessibility(const TyGridAccessibility&) = delete;
  TyGridAccessibility& operator=(const TyGridAccessibility&) = delete;

  // Null when the row (cell) does not show.
  QAccessibleInterface* row(int row);
  QAccessibleInterface* cell(const TyCellPosition& p);
  // Rows and columns that show, in order (frozen columns first).
  std::vector<int> visibleRows() const;
  std::vector<int> visibleColumns() const;
  bool shows(const TyCellPosition& p) const;
  // Drops the objects of rows and cells that no longer show, or all of them.
  void keepVisible(bool all);
  // Tells assistive technology that the selected cell moved.
  void selectionMoved(const TyOptionalCell& from, const TyOptionalCell& to);

  TyDataTable* table() const { return table_; }

 private:
  static qint64 keyOf(const TyCellPosition& p) { return (qint64(p.row) << 20) | qint64(p.column); }

  TyDataTable* table_;
  std::unordered_map<int, QAccessible::Id> rows_;
  std::unordered_map<qint64, QAccessible::Id> cells_;
};

// Makes the scrolling body layer answer with the rows (installed once).
void installGridBodyAccessible();

}  // namespace vellumo::kits
