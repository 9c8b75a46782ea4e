#include "kits/tessary/table/ui/ty_data_grid.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <cmath>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/table/ui/ty_data_cell.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/table/ui/ty_header_cell.h"
#include "kits/tessary/ui/ty_scrollbar.h"

namespace vellumo::kits {

// One clipping region of the grid: its background and the trailing grid
// line of every row and column that shows in it.
class TyGridLayer final : public QWidget {
 public:
  TyGridLayer(TyDataTable* table, QWidget* parent, bool header, bool frozen)
      : QWidget(parent), table_(table), header_(header), frozen_(frozen) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  bool frozen() const { return frozen_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const FwTheme theme = FwTheme::of(this);
    QPainter p(this);
    p.fillRect(event->rect(), theme.background.toQColor());
    const TyDataTableGeometry& g = table_->tableGeometry();
    const double v = table_->verticalOffset(), h = table_->horizontalOffset();
    const QColor line = theme.panelBorder.toQColor();
    // Columns of this layer and where the content ends.
    const int first = frozen_ ? 0 : g.frozenCount();
    const int end = frozen_ ? g.frozenCount() : g.columnCount();
    const double shiftX = frozen_ ? 0 : -h;
    const double contentRight = (frozen_ ? g.frozenWidth() : g.scrollingWidth()) + shiftX;
    const double contentBottom = header_ ? g.headerHeight() : g.contentHeight() - v;
    const double bottom = std::min<double>(height(), contentBottom);
    const double right = std::min<double>(width(), contentRight);
    if (right <= 0 || bottom <= 0) return;
    const QRect dirty = event->rect();
    for (int c = first; c < end; ++c) {
      const double x = g.columnOffset(c) + g.columnWidth(c) + shiftX - 1;
      if (x < dirty.left() - 1) continue;
      if (x > dirty.right()) break;
      p.fillRect(QRectF(x, 0, 1, bottom), line);
    }
    if (header_) {
      p.fillRect(QRectF(0, g.headerHeight() - 1, right, 1), line);
      return;
    }
    const TySpan rows = g.visibleRows(v, g.headerHeight() + height());
    for (int r = rows.first; r < rows.end; ++r) {
      const double y = g.rowTop(r) + g.rowHeightOf(r) - v - 1;
      if (y < dirty.top() - 1 || y > dirty.bottom()) continue;
      p.fillRect(QRectF(0, y, right, 1), line);
    }
  }

 private:
  TyDataTable* table_;
  bool header_, frozen_;
};

TyDataGrid::TyDataGrid(TyDataTable* table) : QAbstractScrollArea(table), table_(table) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  // Cells are stacked by layer: scrolled ones under the frozen column,
  // both under the header row.
  body_ = new TyGridLayer(table, viewport(), false, false);
  frozenBody_ = new TyGridLayer(table, viewport(), false, true);
  header_ = new TyGridLayer(table, viewport(), true, false);
  frozenHeader_ = new TyGridLayer(table, viewport(), true, true);
  viewport()->setObjectName(QStringLiteral("ty-data-grid"));
  // The kit's thin bars over the edges; the area's own bars only steer.
  TyScrollbar::decorate(this);
}

TyDataGrid::~TyDataGrid() = default;

TyDataCell* TyDataGrid::cellAt(const TyCellPosition& p) const {
  const auto it = cells_.find(keyOf(p));
  return it == cells_.end() ? nullptr : it->second;
}

TyHeaderCell* TyDataGrid::headerAt(int column) const {
  const auto it = headers_.find(column);
  return it == headers_.end() ? nullptr : it->second;
}

void TyDataGrid::setOffsets(std::optional<double> vertical, std::optional<double> horizontal) {
  if (vertical) verticalScrollBar()->setValue(int(std::lround(*vertical)));
  if (horizontal) horizontalScrollBar()->setValue(int(std::lround(*horizontal)));
}

void TyDataGrid::updateScrollRanges() {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const QSize box = viewport()->size();
  QScrollBar* vbar = verticalScrollBar();
  vbar->setRange(0, int(std::ceil(g.maxVerticalOffset(box.height()))));
  vbar->setPageStep(std::max(1, int(box.height() - g.headerHeight())));
  vbar->setSingleStep(24);
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setRange(0, int(std::ceil(g.maxHorizontalOffset(box.width()))));
  hbar->setPageStep(std::max(1, int(box.width() - g.frozenWidth())));
  hbar->setSingleStep(24);
}

void TyDataGrid::relayout(bool rebuild) {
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
  placeDataCells(rebuild);
  laidOut_ = true;
  inLayout_ = false;
}

void TyDataGrid::placeDataCells(bool rebuild) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const QSize box = viewport()->size();
  const double v = verticalScrollBar()->value(), h = horizontalScrollBar()->value();
  const TySpan rows = g.visibleRows(v, box.height());
  const TySpan columns = g.visibleScrollingColumns(h, box.width());
  const int frozen = g.frozenCount();
  const auto shows = [&](const TyCellPosition& p) {
    return rows.contains(p.row) && (p.column < frozen || columns.contains(p.column)) && g.isValidCell(p);
  };
  const auto place = [&](TyDataCell* cell, const TyCellPosition& p) {
    const bool isFrozen = p.column < frozen;
    const double x = isFrozen ? g.columnOffset(p.column) : g.columnOffset(p.column) - h;
    const double y = g.rowTop(p.row) - v;
    cell->setGeometry(QRectF(x, y, g.columnWidth(p.column), g.rowHeightOf(p.row)).toRect());
  };

  // Cells that left the view go back to the pool of their layer; the edited
  // one stays where it is, clipped away, until its edit ends.
  std::vector<TyDataCell*> spareBody, spareFrozen;
  for (auto it = cells_.begin(); it != cells_.end();) {
    TyDataCell* cell = it->second;
    const TyCellPosition p = cell->position();
    if (shows(p) || (cell->keepsAlive() && g.isValidCell(p) && cell->isFrozen() == (p.column < frozen))) {
      ++it;
      continue;
    }
    (cell->isFrozen() ? spareFrozen : spareBody).push_back(cell);
    it = cells_.erase(it);
  }
  for (auto& [key, cell] : cells_) {
    if (rebuild) cell->bind(cell->position(), cell->isFrozen());
    place(cell, cell->position());
  }
  const auto bindAt = [&](const TyCellPosition& p) {
    if (cells_.count(keyOf(p))) return;
    const bool isFrozen = p.column < frozen;
    auto& spares = isFrozen ? spareFrozen : spareBody;
    TyDataCell* cell;
    if (!spares.empty()) {
      cell = spares.back();
      spares.pop_back();
    } else {
      cell = new TyDataCell(table_, isFrozen ? static_cast<QWidget*>(frozenBody_) : body_, isFrozen);
    }
    cell->bind(p, isFrozen);
    place(cell, p);
    cell->show();
    cells_.emplace(keyOf(p), cell);
  };
  for (int r = rows.first; r < rows.end; ++r) {
    for (int c = 0; c < frozen; ++c) bindAt({r, c});
    for (int c = columns.first; c < columns.end; ++c) bindAt({r, c});
  }
  // The pool never grows past what the viewport shows.
  for (TyDataCell* spare : spareBody) spare->retire();
  for (TyDataCell* spare : spareFrozen) spare->retire();
  body_->update();
  frozenBody_->update();
}

void TyDataGrid::placeHeaderCells(bool rebuild) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const QSize box = viewport()->size();
  const double h = horizontalScrollBar()->value();
  const TySpan columns = g.visibleScrollingColumns(h, box.width());
  const int frozen = g.frozenCount();
  std::unordered_map<int, TyHeaderCell*> kept;
  std::vector<TyHeaderCell*> retired;
  for (auto& [column, cell] : headers_) {
    const bool shows = column < g.columnCount() && (column < frozen || columns.contains(column)) &&
                       cell->isFrozen() == (column < frozen);
    if (shows) kept.emplace(column, cell);
    else retired.push_back(cell);
  }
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
      it->second->bind(c);
    }
    const double x = isFrozen ? g.columnOffset(c) : g.columnOffset(c) - h;
    it->second->setGeometry(QRectF(x, 0, g.columnWidth(c), g.headerHeight()).toRect());
  };
  for (int c = 0; c < frozen; ++c) bindAt(c);
  for (int c = columns.first; c < columns.end; ++c) bindAt(c);
  header_->update();
  frozenHeader_->update();
}

void TyDataGrid::refreshStates() {
  for (auto& [key, cell] : cells_) cell->refresh();
}

void TyDataGrid::scrollContentsBy(int dx, int dy) {
  // Moves what already shows in one blit; relayout then binds the newcomers.
  if (dy || dx) body_->scroll(dx, dy);
  if (dy) frozenBody_->scroll(0, dy);
  if (dx) header_->scroll(dx, 0);
  relayout();
  followPointer();
}

void TyDataGrid::followPointer() {
  // Rows move under a pointer that stays put (a wheel turn, a key): no
  // enter event tells the cells, so the hover follows it here.
  if (!pointer_) return;
  for (QWidget* w = viewport()->childAt(*pointer_); w && w != viewport(); w = w->parentWidget()) {
    if (auto* cell = dynamic_cast<TyDataCell*>(w)) return table_->setHoveredRow(cell->position().row);
    if (dynamic_cast<TyHeaderCell*>(w)) break;
  }
  table_->setHoveredRow(std::nullopt);
}

bool TyDataGrid::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      relayout();
      break;
    case QEvent::Leave:
      pointer_.reset();
      table_->setHoveredRow(std::nullopt);
      break;
    case QEvent::MouseMove:
      pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::Wheel:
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
      if (table_->handleKey(*key)) return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TyDataGrid::keyPressEvent(QKeyEvent* event) {
  if (hasFocus() && table_->handleKey(*event)) {
    event->accept();
    return;
  }
  event->ignore();
}

void TyDataGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  table_->focusGained(event->reason());
}

}  // namespace vellumo::kits
