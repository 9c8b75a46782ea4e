// TyDataGrid: the scrolling grid inside a TyDataTable.
//
// The viewport holds four layers, each clipping what it shows: the frozen
// part of the header (top left), the rest of the header (scrolls
// horizontally), the frozen columns (scroll vertically) and the body (both
// axes). Each layer paints its background and the 1-point grid lines; the
// two body layers also paint their visible cells through the owner's
// painter, the row hover and the selection border, and turn pointer input
// into cell presses. A scroll step moves the layers' pixels at once and
// paints only the cells that came into view. Header cells are widgets (a
// row of them); of the data cells only the edited one is, holding the
// owner's editor.
#pragma once
#include <QtWidgets/QAbstractScrollArea>
#include <optional>
#include <unordered_map>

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

  // Places the layers, the header cells and the edited cell for the current
  // offsets; `rebuild`: the owner's parameters changed, everything repaints.
  void relayout(bool rebuild = false);
  // The selection, hover, focus or edited cell changed: opens or closes the
  // editor and repaints the cells whose look changed.
  void refreshStates();
  bool laidOut() const { return laidOut_; }
  int liveCellCount() const { return editor_ ? 1 : 0; }
  TyDataCell* cellAt(const TyCellPosition& p) const;
  TyHeaderCell* headerAt(int column) const;
  void setOffsets(std::optional<double> vertical, std::optional<double> horizontal);
  // The layer that shows data cells of frozen (or scrolling) columns.
  TyGridLayer* bodyLayer(bool frozen) const { return frozen ? frozenBody_ : body_; }
  // Repaints one cell, or one row across both body layers.
  void updateCell(const TyCellPosition& p);
  void updateRow(int row);

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // What the body last painted, to repaint only what changed.
  struct Painted {
    std::optional<int> hoveredRow;
    TyOptionalCell selected;
    TyOptionalCell editing;
    bool focused = false;
  };

  void updateScrollRanges();
  void placeEditor(bool rebuild);
  void placeHeaderCells(bool rebuild);
  void followPointer();

  TyDataTable* table_;
  TyGridLayer* frozenHeader_;
  TyGridLayer* header_;
  TyGridLayer* frozenBody_;
  TyGridLayer* body_;
  TyDataCell* editor_ = nullptr;
  std::unordered_map<int, TyHeaderCell*> headers_;
  Painted painted_;
  bool laidOut_ = false;
  bool inLayout_ = false;
  // Where the pointer was last seen over the viewport; none once it left.
  std::optional<QPoint> pointer_;
};

}  // namespace vellumo::kits
