// TyDataGrid: the scrolling, lazily built grid inside a TyDataTable.
//
// The viewport holds four layers, each clipping what it shows: the frozen
// part of the header (top left), the rest of the header (scrolls
// horizontally), the frozen columns (scroll vertically) and the body (both
// axes). Each layer paints the background and the 1-point grid lines; the
// cells on it leave those lines free. Cells are placed for the current
// offsets from the table's geometry: a scroll step moves the layers' pixels
// and children at once and then only binds the cells that came into view,
// taking the widgets of those that left.
#pragma once
#include <QtWidgets/QAbstractScrollArea>
#include <unordered_map>
#include <vector>

#include "kits/tessary/table/ty_cell_position.h"

namespace vellumo::kits {

class TyDataTable;
class TyDataCell;
class TyHeaderCell;
class TyGridLayer;

class TyDataGrid final : public QAbstractScrollArea {
 public:
  explicit TyDataGrid(TyDataTable* table);
  ~TyDataGrid() override;

  // Places cells for the current offsets; `rebuild` also asks the owner to
  // build every cell again (its parameters changed).
  void relayout(bool rebuild = false);
  // The selection, hover or focus changed: cells whose state changed rebuild.
  void refreshStates();
  bool laidOut() const { return laidOut_; }
  int liveCellCount() const { return int(cells_.size()); }
  TyDataCell* cellAt(const TyCellPosition& p) const;
  TyHeaderCell* headerAt(int column) const;
  void setOffsets(std::optional<double> vertical, std::optional<double> horizontal);

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void updateScrollRanges();
  void placeDataCells(bool rebuild);
  void placeHeaderCells(bool rebuild);
  void followPointer();
  static qint64 keyOf(const TyCellPosition& p) { return (qint64(p.row) << 20) | qint64(p.column); }

  TyDataTable* table_;
  TyGridLayer* frozenHeader_;
  TyGridLayer* header_;
  TyGridLayer* frozenBody_;
  TyGridLayer* body_;
  std::unordered_map<qint64, TyDataCell*> cells_;
  std::unordered_map<int, TyHeaderCell*> headers_;
  bool laidOut_ = false;
  bool inLayout_ = false;
  // Where the pointer was last seen over the viewport; none once it left.
  std::optional<QPoint> pointer_;
};

}  // namespace vellumo::kits
