// TyDataTableGeometry: where the data table's cells lie, without a widget.
//
// The grid box holds a header row of `headerHeight` on top and the frozen
// columns on the left; the other rows scroll vertically under the header
// and the other columns horizontally under the frozen ones. Offsets of the
// scrolling region: v (vertical) and h (horizontal). Frozen columns are
// measured from the box's left edge, the others from the start of the
// scrolling region. Row tops come from a prefix sum (TyRowOffsets), column
// offsets from sums kept per rebuild, so every question here costs the
// same for 100 rows or 100,000.
#pragma once
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <optional>
#include <vector>

#include "kits/tessary/table/ty_cell_position.h"
#include "kits/tessary/table/ty_column_widths.h"
#include "kits/tessary/table/ty_data_column.h"
#include "kits/tessary/table/ty_row_offsets.h"

namespace vellumo::kits {

// One scroll axis as the table sees it; no position before the first layout.
struct TyAxisScroll {
  bool hasPosition = false;
  double offset = 0;
  double minExtent = 0, maxExtent = 0;
  double viewport = 0;  // the grid box's extent on this axis
};

// A half-open range of rows or columns.
struct TySpan {
  int first = 0, end = 0;
  bool contains(int i) const { return i >= first && i < end; }
  int size() const { return end - first; }
  friend bool operator==(const TySpan&, const TySpan&) = default;
};

class TyDataTableGeometry {
 public:
  // Each reconciles the width overrides or recomputes the column sums.
  void setColumns(std::vector<TyDataColumn> columns);
  void setFrozenColumnCount(int count);
  void setRows(int rowCount, TyRowOffsets::HeightOf heightOf);
  void setHeaderHeight(double h) { headerHeight_ = h; }

  const std::vector<TyDataColumn>& columns() const { return columns_; }
  int columnCount() const { return int(columns_.size()); }
  int rowCount() const { return rows_.rowCount(); }
  double headerHeight() const { return headerHeight_; }

  int frozenCount() const { return frozen_; }
  double columnWidth(int column) const { return widths_.at(std::size_t(column)); }
  double frozenWidth() const { return frozenWidth_; }
  double columnOffset(int column) const { return offsets_.at(std::size_t(column)); }
  double scrollingWidth() const { return scrollingWidth_; }
  double rowTop(int row) const { return rows_.top(row); }
  double rowHeightOf(int row) const { return rows_.height(row); }
  double contentHeight() const { return rows_.total(); }
  bool isValidCell(const TyCellPosition& p) const;

  // The cell's rectangle in a grid box of `box` at offsets v and h, or none
  // when no part of it shows outside the header and the frozen columns.
  std::optional<QRectF> cellRect(const TyCellPosition& p, QSizeF box, double v, double h) const;
  // The cell under `point` of a grid box at offsets v and h: none over the
  // header and past the last row or column.
  std::optional<TyCellPosition> cellAt(QPointF point, double v, double h) const;
  // The offset that brings the row (column) into view, when it differs from
  // the current one; columns: none for frozen ones.
  std::optional<double> revealRow(int row, const TyAxisScroll& vertical) const;
  std::optional<double> revealColumn(int column, const TyAxisScroll& horizontal) const;
  // Rows one Page Down moves: the room under the header over the height of
  // `row` (row 0 without one); at least 1.
  int pageSize(double viewportHeight, std::optional<int> row) const;

  // Rows and scrolling columns that show at least partly; frozen columns
  // always show.
  TySpan visibleRows(double v, double boxHeight) const;
  TySpan visibleScrollingColumns(double h, double boxWidth) const;
  // The scroll ranges: content beyond the room the box leaves.
  double maxVerticalOffset(double boxHeight) const;
  double maxHorizontalOffset(double boxWidth) const;

  // Column resizing (each takes a column index; out of range does nothing).
  void beginResize(int column);
  bool updateResize(int column, double dx);
  std::optional<double> endResize(int column);
  std::optional<double> adjustWidth(int column, double step);
  const TyColumnWidths& widths() const { return widthRules_; }

 private:
  void refreshColumns();
  static std::optional<double> reveal(double start, double extent, const TyAxisScroll& axis, double room);

  std::vector<TyDataColumn> columns_;
  int requestedFrozen_ = 0;
  int frozen_ = 0;
  double headerHeight_ = 36;
  TyRowOffsets rows_;
  TyColumnWidths widthRules_;
  std::vector<double> widths_, offsets_;
  double frozenWidth_ = 0, scrollingWidth_ = 0;
};

}  // namespace vellumo::kits
