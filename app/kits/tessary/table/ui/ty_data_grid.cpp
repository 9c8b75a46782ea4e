/*
 * Shows the visible part of the table in a scroll area. Four layers hold the frozen and scrolling
 * sides of header and body; header cells are widgets made for the columns in view, while in the
 * body only the edited cell has one. Scrolling and resizing go through relayout, which sets the
 * scroll ranges, layer geometry, header cells and editor in turn. Hover, selection, editing and
 * focus changes go through refreshStates, which compares them with the last painted state and
 * repaints just the difference. Keys are offered to the table first.
 */
#include "kits/tessary/table/ui/ty_data_grid.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <cmath>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/table/ui/ty_data_cell.h"
#include "kits/tessary/table/ui/ty_grid_accessibility.h"
#include "kits/tessary/table/ui/ty_grid_layer.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/table/ui/ty_header_cell.h"
#include "kits/tessary/ui/ty_scrollbar.h"

namespace vellumo::kits {

TyDataGrid::TyDataGrid(TyDataTable* table) : QAbstractScrollArea(table), table_(table) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events arrive only while a button is held, and followPointer would work
  // from an old position.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  // Cells are stacked by layer: scrolled ones under the frozen column,
  // both under the header row.
  body_ = new TyGridLayer(table, viewport(), false, false);
  // Sibling widgets stack in creation order, so swapping these lines changes which layer covers
  // which.
  frozenBody_ = new TyGridLayer(table, viewport(), false, true);
  header_ = new TyGridLayer(table, viewport(), true, false);
  frozenHeader_ = new TyGridLayer(table, viewport(), true, true);
  viewport()->setObjectName(QStringLiteral("ty-data-grid"));
  // The kit's thin bars over the edges; the area's own bars only steer.
  TyScrollbar::decorate(this);
}

TyDataGrid::~TyDataGrid() = default;

void TyDataGrid::updateCell(const TyCellPosition& p) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  if (!g.isValidCell(p)) return;
  TyGridLayer* layer = bodyLayer(p.column < g.frozenCount());
  // The aligned rectangle grows outwards to whole pixels, so a cell edge at a fraction is
  // repainted too.
  layer->update(layer->cellBox(p).toAlignedRect());
}

void TyDataGrid::updateRow(int row) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  if (row < 0 || row >= g.rowCount()) return;
  const int y = int(std::floor(g.rowTop(row) - table_->verticalOffset()));
  // The extra pixel makes up for rounding the start down: a row at 40.6 with height 30.5 ends at
  // 71.1, and y = 40 with h = 32 reaches 72.
  const int h = int(std::ceil(g.rowHeightOf(row))) + 1;
  body_->update(0, y, body_->width(), h);
  frozenBody_->update(0, y, frozenBody_->width(), h);
}

TyDataCell* TyDataGrid::cellAt(const TyCellPosition& p) const {
  // Null for a cell that is merely painted, even when it is visible.
  return editor_ && editor_->position() == p ? editor_ : nullptr;
}

TyHeaderCell* TyDataGrid::headerAt(int column) const {
  const auto it = headers_.find(column);
  return it == headers_.end() ? nullptr : it->second;
}

void TyDataGrid::setOffsets(std::optional<double> vertical, std::optional<double> horizontal) {
  // Scroll bars hold whole numbers, so 10.6 becomes 11. A changed value leads to scrollContentsBy
  // and from there to relayout.
  if (vertical) verticalScrollBar()->setValue(int(std::lround(*vertical)));
  if (horizontal) horizontalScrollBar()->setValue(int(std::lround(*horizontal)));
}

void TyDataGrid::updateScrollRanges() {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const QSize box = viewport()->size();
  QScrollBar* vbar = verticalScrollBar();
  // Rounded up so the last fraction stays reachable: a maximum of 100.2 gives a range up to 101.
  vbar->setRange(0, int(std::ceil(g.maxVerticalOffset(box.height()))));
  // A page is the viewport without the header row, and at least 1 when the viewport is smaller
  // than that.
  vbar->setPageStep(std::max(1, int(box.height() - g.headerHeight())));
  vbar->setSingleStep(24);
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setRange(0, int(std::ceil(g.maxHorizontalOffset(box.width()))));
  hbar->setPageStep(std::max(1, int(box.width() - g.frozenWidth())));
  hbar->setSingleStep(24);
}

void TyDataGrid::relayout(bool rebuild) {
  // Narrowing a range below can clamp the bar's value, which calls scrollContentsBy and so comes
  // back here. The nested call returns at once; the outer pass reads the bar afterwards and places
  // everything for the new value.
  if (inLayout_) return;
  inLayout_ = true;
  updateScrollRanges();
  const TyDataTableGeometry& g = table_->tableGeometry();
  const QSize box = viewport()->size();
  const int hh = int(std::lround(g.headerHeight()));
  const int fw = int(std::lround(g.frozenWidth()));
  frozenHeader_->setGeometry(0, 0, fw, hh);
  header_->setGeometry(fw, 0, std::max(0, box.width() - fw), hh);
  frozenBody_->setGeometry(0, hh, fw, std::max(0, box.height() - hh));
  body_->setGeometry(fw, hh, std::max(0, box.width() - fw), std::max(0, box.height() - hh));
  placeHeaderCells(rebuild);
  placeEditor(rebuild);
  if (rebuild) {
    body_->update();
    frozenBody_->update();
  }
  table_->accessibility().keepVisible(rebuild);
  laidOut_ = true;
  inLayout_ = false;
}

void TyDataGrid::placeEditor(bool rebuild) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const TyDataTableController* controller = table_->controller_;
  const TyOptionalCell editing = controller ? controller->editing() : std::nullopt;
  const bool wanted = editing && g.isValidCell(*editing) && table_->params().cellEditor;
  // The edited cell stays where it is, clipped away, until its edit ends;
  // a new set of parameters keeps its editor and what was typed in it.
  if (editor_ && (!wanted || editor_->position() != *editing ||
                  editor_->isFrozen() != (editing->column < g.frozenCount()))) {
    const TyCellPosition was = editor_->position();
    editor_->retire();
    editor_ = nullptr;
    // No widget covers this cell any more, so the layer has to paint it again.
    updateCell(was);
  }
  if (wanted && !editor_) {
    const bool frozen = editing->column < g.frozenCount();
    editor_ = new TyDataCell(table_, bodyLayer(frozen), frozen);
    // The size is set before bind, whose placeContent lays out the editor from the cell's
    // rectangle.
    editor_->setGeometry(bodyLayer(frozen)->cellBox(*editing).toRect());
    editor_->bind(*editing, frozen);
    editor_->show();
  } else if (editor_) {
    editor_->setGeometry(bodyLayer(editor_->isFrozen())->cellBox(editor_->position()).toRect());
    if (rebuild) editor_->refresh();
  }
}

void TyDataGrid::placeHeaderCells(bool rebuild) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const QSize box = viewport()->size();
  const double h = horizontalScrollBar()->value();
  const TySpan columns = g.visibleScrollingColumns(h, box.width());
  const int frozen = g.frozenCount();
  std::unordered_map<int, TyHeaderCell*> kept;
  std::vector<TyHeaderCell*> retired;
  // A header cell is kept only on the side it was made for. When the frozen count goes from 1 to
  // 2, the cell of column 1 still sits in the scrolling header, so it is retired and bindAt makes
  // a new one in the frozen header.
  for (auto& [column, cell] : headers_) {
    const bool shows = column < g.columnCount() && (column < frozen || columns.contains(column)) &&
                       cell->isFrozen() == (column < frozen);
    if (shows) kept.emplace(column, cell);
    else retired.push_back(cell);
  }
  // The map is replaced before the others retire, so headerAt no longer finds a cell that is on
  // its way out.
  headers_ = std::move(kept);
  for (TyHeaderCell* cell : retired) cell->retire();
  const auto bindAt = [&](int c) {
    const bool isFrozen = c < frozen;
    auto it = headers_.find(c);
    if (it == headers_.end()) {
      auto* cell = new TyHeaderCell(table_, isFrozen ? static_cast<QWidget*>(frozenHeader_) : header_, isFrozen);
      cell->bind(c);
      cell->show();
      it = headers_.emplace(c, cell).first;
    } else if (rebuild) {
      // A plain scroll only moves an existing cell; a rebuild also binds its column again.
      it->second->bind(c);
    }
    // Frozen columns ignore the scroll value. A scrolling column with offset 300 and the bar at
    // 120 lies at x = 180 within its layer.
    const double x = isFrozen ? g.columnOffset(c) : g.columnOffset(c) - h;
    it->second->setGeometry(QRectF(x, 0, g.columnWidth(c), g.headerHeight()).toRect());
  };
  for (int c = 0; c < frozen; ++c) bindAt(c);
  for (int c = columns.first; c < columns.end; ++c) bindAt(c);
  header_->update();
  frozenHeader_->update();
}

void TyDataGrid::refreshStates() {
  const TyDataTableController* controller = table_->controller_;
  Painted now;
  now.hoveredRow = table_->hoveredRow();
  now.selected = controller ? controller->selected() : std::nullopt;
  now.editing = controller ? controller->editing() : std::nullopt;
  now.focused = table_->isTableFocused();
  // Done before the refresh below, so that editor_ is already the new cell or null.
  if (now.editing != painted_.editing) placeEditor(false);
  if (editor_) editor_->refresh();
  if (now.hoveredRow != painted_.hoveredRow) {
    // Hover going from row 2 to row 5 repaints those two rows and none between them.
    if (painted_.hoveredRow) updateRow(*painted_.hoveredRow);
    if (now.hoveredRow) updateRow(*now.hoveredRow);
  }
  // A focus change alone also repaints the selected cell, since its border is drawn differently
  // with and without the table's focus.
  if (now.selected != painted_.selected || now.focused != painted_.focused) {
    if (painted_.selected) updateCell(*painted_.selected);
    if (now.selected) updateCell(*now.selected);
  }
  if (now.selected != painted_.selected) table_->accessibility().selectionMoved(painted_.selected, now.selected);
  // Stored last, because the comparisons and selectionMoved above need the previous state.
  painted_ = now;
}

void TyDataGrid::scrollContentsBy(int dx, int dy) {
  // Moves what already shows in one blit; relayout then binds the newcomers.
  if (dy || dx) body_->scroll(dx, dy);
  // The frozen body follows only vertical scrolling and the header only horizontal; the frozen
  // header never moves.
  if (dy) frozenBody_->scroll(0, dy);
  if (dx) header_->scroll(dx, 0);
  relayout();
  followPointer();
}

void TyDataGrid::followPointer() {
  // Rows move under a pointer that stays put (a wheel turn, a key): no
  // enter event tells the cells, so the hover follows it here.
  if (!pointer_) return;
  const auto cell = table_->cellAtPoint(QPointF(*pointer_));
  table_->setHoveredRow(cell ? std::optional<int>(cell->row) : std::nullopt);
}

bool TyDataGrid::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      relayout();
      break;
    case QEvent::Leave:
      // Forgetting the position keeps a later scroll by keyboard from hovering a row under a
      // pointer that has left.
      pointer_.reset();
      table_->setHoveredRow(std::nullopt);
      break;
    case QEvent::MouseMove:
      pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::Wheel:
      // Recorded before the base class handles the wheel, because the scroll it causes ends in
      // followPointer, which reads this position.
      pointer_ = static_cast<QWheelEvent*>(event)->position().toPoint();
      break;
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool TyDataGrid::event(QEvent* event) {
  // Tab moves the selection inside the table before it moves the focus on.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && hasFocus()) {
      // When the table has no further cell it declines the key, and the base class below then
      // moves the focus on as usual. Waiting for keyPressEvent would be too late, since
      // QWidget::event uses Tab for focus changes first.
      if (table_->handleKey(*key)) return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TyDataGrid::keyPressEvent(QKeyEvent* event) {
  // Keys that an open editor ignores travel up to the grid. The focus check keeps them from moving
  // the selection in the middle of an edit.
  if (hasFocus() && table_->handleKey(*event)) {
    event->accept();
    return;
  }
  event->ignore();
}

void TyDataGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The reason is passed on so the table can tell an arrival by Tab from one by mouse.
  table_->focusGained(event->reason());
}

}  // namespace vellumo::kits
