/*
 * Computes cell positions, hit tests, visible ranges and scroll targets from column widths, row
 * offsets and the header height. Changes to columns, frozen count or widths end in
 * refreshColumns(), which rebuilds the sums the queries read. Scroll offsets are not stored;
 * callers pass them in with each question. User widths are left to the width rules, which the
 * resize methods feed with the width now shown.
 */
#include "kits/tessary/table/ty_data_table_geometry.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {

void TyDataTableGeometry::setColumns(std::vector<TyDataColumn> columns) {
  columns_ = std::move(columns);
  // Must come before the refresh, which would otherwise measure with overrides that no longer
  // apply.
  widthRules_.reconcile(columns_);
  refreshColumns();
}

void TyDataTableGeometry::setFrozenColumnCount(int count) {
  // The request is kept as given and limited on each refresh: 3 requested with two columns freezes
  // 2, and all 3 once a third column arrives.
  requestedFrozen_ = count;
  refreshColumns();
}

void TyDataTableGeometry::setRows(int rowCount, TyRowOffsets::HeightOf heightOf) {
  rows_.reset(rowCount, std::move(heightOf));
}

void TyDataTableGeometry::refreshColumns() {
  const int n = columnCount();
  frozen_ = std::clamp(requestedFrozen_, 0, n);
  widths_.assign(std::size_t(n), 0);
  offsets_.assign(std::size_t(n), 0);
  frozenWidth_ = scrollingWidth_ = 0;
  for (int i = 0; i < n; ++i) {
    const double w = widthRules_.widthOf(columns_[std::size_t(i)]);
    widths_[std::size_t(i)] = w;
    // Each region sums from its own zero. Widths 100, 80 and 120 with one frozen column give
    // offsets 0, 0 and 80, a frozen width of 100 and a scrolling width of 200.
    double& regionSum = i < frozen_ ? frozenWidth_ : scrollingWidth_;
    offsets_[std::size_t(i)] = regionSum;
    regionSum += w;
  }
}

bool TyDataTableGeometry::isValidCell(const TyCellPosition& p) const {
  return p.row >= 0 && p.row < rowCount() && p.column >= 0 && p.column < columnCount();
}

std::optional<QRectF> TyDataTableGeometry::cellRect(const TyCellPosition& p, QSizeF box, double v, double h) const {
  if (!isValidCell(p)) return std::nullopt;
  const bool frozen = p.column < frozen_;
  // A scrolling column starts after the frozen ones and moves left by h: offset 80, frozen width
  // 100 and h 30 give 150.
  const double left = frozen ? columnOffset(p.column) : columnOffset(p.column) + frozenWidth_ - h;
  const double top = rowTop(p.row) + headerHeight_ - v;
  const double right = left + columnWidth(p.column);
  const double bottom = top + rowHeightOf(p.row);
  const double visibleLeft = frozen ? 0 : frozenWidth_;
  // Strict comparisons leave out cells that merely touch an edge. The rectangle returned is the
  // whole cell, not cut to its visible part.
  if (right > visibleLeft && left < box.width() && bottom > headerHeight_ && top < box.height()) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
  }
  return std::nullopt;
}

std::optional<TyCellPosition> TyDataTableGeometry::cellAt(QPointF point, double v, double h) const {
  if (point.y() < headerHeight_ || point.x() < 0 || rowCount() == 0 || columnCount() == 0) return std::nullopt;
  const double y = point.y() - headerHeight_ + v;
  // Tested before the row lookup, so the empty space under the last row hits no cell.
  if (y >= contentHeight()) return std::nullopt;
  const int row = rows_.rowAt(y);
  // The side of the frozen edge decides which columns are searched, so a scrolling column that has
  // slid under a frozen one is not hit.
  const bool frozen = point.x() < frozenWidth_;
  const double x = frozen ? point.x() : point.x() - frozenWidth_ + h;
  const int first = frozen ? 0 : frozen_, end = frozen ? frozen_ : columnCount();
  for (int c = first; c < end; ++c) {
    if (x >= columnOffset(c) && x < columnOffset(c) + columnWidth(c)) return TyCellPosition{row, c};
  }
  return std::nullopt;
}

std::optional<double> TyDataTableGeometry::reveal(double start, double extent, const TyAxisScroll& axis,
                                                  double room) {
  if (!axis.hasPosition) return std::nullopt;
  const double o = axis.offset;
  double target = o;
  // Moves as little as needed. With offset 100 and room 200, an item at 300 of extent 40 ends at
  // 340 and gives 140; one at 60 lies before the offset and gives 60.
  if (start >= o) {
    if (start + extent > o + room) target = start + extent - room;
  } else {
    target = start;
  }
  // The inner max keeps the bounds ordered when the maximum lies below the minimum.
  target = std::clamp(target, axis.minExtent, std::max(axis.minExtent, axis.maxExtent));
  if (target == o) return std::nullopt;
  return target;
}

std::optional<double> TyDataTableGeometry::revealRow(int row, const TyAxisScroll& vertical) const {
  if (row < 0 || row >= rowCount() || columnCount() == 0) return std::nullopt;
  // The header covers part of the viewport, so only the rest counts as room.
  return reveal(rowTop(row), rowHeightOf(row), vertical, vertical.viewport - headerHeight_);
}

std::optional<double> TyDataTableGeometry::revealColumn(int column, const TyAxisScroll& horizontal) const {
  if (column < frozen_ || column >= columnCount() || rowCount() == 0) return std::nullopt;
  return reveal(columnOffset(column), columnWidth(column), horizontal, horizontal.viewport - frozenWidth_);
}

int TyDataTableGeometry::pageSize(double viewportHeight, std::optional<int> row) const {
  const double room = viewportHeight - headerHeight_;
  const double h = rowCount() > 0 ? rowHeightOf(row.value_or(0)) : 0;
  // Avoids dividing by zero for an empty table or a row without height. Otherwise a viewport of
  // 336 with a header of 36 and rows of 40 gives 7.
  if (h <= 0) return 1;
  return std::max(1, int(std::floor(room / h)));
}

TySpan TyDataTableGeometry::visibleRows(double v, double boxHeight) const {
  const double room = boxHeight - headerHeight_;
  if (rowCount() == 0 || room <= 0) return {};
  const int first = rows_.rowAt(v);
  // The last row whose top lies above the box's lower edge.
  int last = rows_.rowAt(v + room);
  // A row starting exactly on the lower edge shows nothing. With rows of 40, v 0 and room 120, row
  // 3 starts at 120 and the span is {0, 3}.
  if (rowTop(last) >= v + room && last > first) --last;
  return {first, last + 1};
}

TySpan TyDataTableGeometry::visibleScrollingColumns(double h, double boxWidth) const {
  const double room = boxWidth - frozenWidth_;
  // The empty span sits at the first scrolling index, so its size is 0.
  if (room <= 0 || frozen_ == columnCount()) return {frozen_, frozen_};
  int first = frozen_;
  while (first < columnCount() && columnOffset(first) + columnWidth(first) <= h) ++first;
  // The search goes on from the first visible column and stops at one that starts on or past the
  // right edge.
  int end = first;
  while (end < columnCount() && columnOffset(end) < h + room) ++end;
  return {first, end};
}

double TyDataTableGeometry::maxVerticalOffset(double boxHeight) const {
  // Zero when the content fits, so the offset cannot go negative.
  return std::max(0.0, contentHeight() - (boxHeight - headerHeight_));
}

double TyDataTableGeometry::maxHorizontalOffset(double boxWidth) const {
  return std::max(0.0, scrollingWidth_ - (boxWidth - frozenWidth_));
}

void TyDataTableGeometry::beginResize(int column) {
  if (column < 0 || column >= columnCount()) return;
  widthRules_.beginResize(columns_[std::size_t(column)], columnWidth(column));
}

bool TyDataTableGeometry::updateResize(int column, double dx) {
  if (column < 0 || column >= columnCount()) return false;
  if (!widthRules_.updateResize(columns_[std::size_t(column)], dx)) return false;
  // Later columns in the same region shift with the dragged one, so the sums are rebuilt on each
  // move.
  refreshColumns();
  return true;
}

std::optional<double> TyDataTableGeometry::endResize(int column) {
  if (column < 0 || column >= columnCount()) return std::nullopt;
  const auto w = widthRules_.endResize(columns_[std::size_t(column)]);
  // Ending the drag rounds the width, which can differ from the fraction last shown.
  if (w) refreshColumns();
  return w;
}

std::optional<double> TyDataTableGeometry::adjustWidth(int column, double step) {
  if (column < 0 || column >= columnCount()) return std::nullopt;
  const double w = widthRules_.adjustWidth(columns_[std::size_t(column)], columnWidth(column), step);
  refreshColumns();
  return w;
}

}  // namespace vellumo::kits
