// TyGridLayer: one clipping region of the data grid (see ty_data_grid.h).
//
// Every layer paints its background and the trailing grid line of every
// row and column that shows in it. A body layer also paints its visible
// cells, from the back: the row's hover overlay, the owner's content
// (through the table's cell painter, clipped to the cell without its grid
// lines) and, for the selected cell, a 2-point border in accent while the
// table has focus (outline otherwise). Presses, releases and pointer moves
// over a body layer reach the table as those of the cell under the
// pointer.
#pragma once
#include <QtWidgets/QWidget>
#include <optional>

#include "kits/tessary/table/ty_cell_position.h"

namespace vellumo::kits {

class TyDataTable;
struct FwTheme;

// The width of the selection border.
inline constexpr double kTyActiveBorder = 2;

class TyGridLayer final : public QWidget {
 public:
  TyGridLayer(TyDataTable* table, QWidget* parent, bool header, bool frozen);

  bool frozen() const { return frozen_; }
  bool isHeader() const { return header_; }
  // The cell's rectangle in this layer's coordinates, grid lines included.
  QRectF cellBox(const TyCellPosition& p) const;
  // The selection border inside `inner` (a cell without its grid lines).
  static void paintSelection(QPainter& p, const QRectF& inner, const FwTheme& theme, bool tableFocused);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::optional<TyCellPosition> cellUnder(QPointF local) const;
  void paintCells(QPainter& p, const QRect& dirty, const FwTheme& theme);

  TyDataTable* table_;
  bool header_, frozen_;
  TyOptionalCell pressed_;
};

}  // namespace vellumo::kits
