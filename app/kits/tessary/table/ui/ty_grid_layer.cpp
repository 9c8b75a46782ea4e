/*
 * Paints one region of the grid and turns mouse events over it into cell events for the table.
 * Positions are worked out from the table's geometry and scroll offsets at each use, so a scrolled
 * layer needs only a repaint. The header and frozen flags, fixed at construction, choose the
 * columns covered, whether the horizontal offset applies and whether cells are painted. Between
 * mouse events the layer remembers just the pressed cell.
 */
#include "kits/tessary/table/ui/ty_grid_layer.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/ty_colors.h"

namespace vellumo::kits {

TyGridLayer::TyGridLayer(TyDataTable* table, QWidget* parent, bool header, bool frozen)
    : QWidget(parent), table_(table), header_(header), frozen_(frozen) {
  // Qt no longer clears the background for this widget, so paintEvent() must fill the whole dirty
  // area itself, before it can return early.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, move events arrive only while a button is held, and the hovered row would
  // not follow the pointer.
  if (!header_) setMouseTracking(true);
}

// Frozen columns ignore the horizontal offset. In a scrolling layer, a column at offset 300 with
// the table scrolled by 120 lies at x 180.
QRectF TyGridLayer::cellBox(const TyCellPosition& p) const {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const double x = frozen_ ? g.columnOffset(p.column) : g.columnOffset(p.column) - table_->horizontalOffset();
  const double y = g.rowTop(p.row) - table_->verticalOffset();
  return {x, y, g.columnWidth(p.column), g.rowHeightOf(p.row)};
}

void TyGridLayer::paintSelection(QPainter& p, const QRectF& inner, const FwTheme& theme, bool tableFocused) {
  const QColor c = (tableFocused ? theme.accent : theme.outline).toQColor();
  // The pen is centred on its path, so the path moves in by half the border. For an area from 0 to
  // 100 it runs from 1 to 99, and the 2-point stroke stays inside.
  const double half = kTyActiveBorder / 2;
  p.setPen(QPen(c, kTyActiveBorder));
  p.setBrush(Qt::NoBrush);
  p.drawRect(inner.adjusted(half, half, -half, -half));
}

void TyGridLayer::paintEvent(QPaintEvent* event) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  const QRect dirty = event->rect();
  p.fillRect(dirty, theme.background.toQColor());
  const TyDataTableGeometry& g = table_->tableGeometry();
  const double v = table_->verticalOffset(), h = table_->horizontalOffset();
  // Columns of this layer and where the content ends.
  const int first = frozen_ ? 0 : g.frozenCount();
  const int end = frozen_ ? g.frozenCount() : g.columnCount();
  const double shiftX = frozen_ ? 0 : -h;
  const double contentRight = (frozen_ ? g.frozenWidth() : g.scrollingWidth()) + shiftX;
  const double contentBottom = header_ ? g.headerHeight() : g.contentHeight() - v;
  // Grid lines stop where the content ends: 500 points of rows scrolled by 450 leave 50, even in a
  // taller layer.
  const double bottom = std::min<double>(height(), contentBottom);
  const double right = std::min<double>(width(), contentRight);
  if (right <= 0 || bottom <= 0) return;
  if (!header_) {
    paintCells(p, dirty, theme);
    // The owner's painter may have turned antialiasing on; the grid lines
    // lie on whole pixels.
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
  }
  const QColor line = theme.panelBorder.toQColor();
  for (int c = first; c < end; ++c) {
    // The line takes the column's last pixel: offset 100, width 80 and shift -30 put it at 149.
    const double x = g.columnOffset(c) + g.columnWidth(c) + shiftX - 1;
    if (x < dirty.left() - 1) continue;
    // Columns run left to right, so no later line can fall in the dirty area.
    if (x > dirty.right()) break;
    p.fillRect(QRectF(x, 0, 1, bottom), line);
  }
  if (header_) {
    p.fillRect(QRectF(0, g.headerHeight() - 1, right, 1), line);
    return;
  }
  // Asks for rows with the same arguments as paintCells(), so lines and cells cover the same rows.
  const TySpan rows = g.visibleRows(v, g.headerHeight() + height());
  for (int r = rows.first; r < rows.end; ++r) {
    const double y = g.rowTop(r) + g.rowHeightOf(r) - v - 1;
    if (y < dirty.top() - 1 || y > dirty.bottom()) continue;
    p.fillRect(QRectF(0, y, right, 1), line);
  }
}

void TyGridLayer::paintCells(QPainter& p, const QRect& dirty, const FwTheme& theme) {
  const TyDataTableGeometry& g = table_->tableGeometry();
  const auto& painter = table_->params().cellPainter;
  const TyDataTableController* controller = table_->controller_;
  const double v = table_->verticalOffset(), h = table_->horizontalOffset();
  const TySpan rows = g.visibleRows(v, g.headerHeight() + height());
  const TySpan columns =
      frozen_ ? TySpan{0, g.frozenCount()} : g.visibleScrollingColumns(h, g.frozenWidth() + width());
  // Positions no cell has when nothing is selected or edited.
  const TyCellPosition none{-1, -1};
  const TyCellPosition selected = controller ? controller->selected().value_or(none) : none;
  const TyCellPosition editing = controller ? controller->editing().value_or(none) : none;
  const std::optional<int> hovered = table_->hoveredRow();
  const QColor hover = TyColors::hoverOverlay(theme).toQColor();
  const QRectF area(dirty);
  TyCellPaint cell;
  cell.frozen = frozen_;
  cell.widget = this;
  cell.theme = &theme;
  std::optional<QRectF> selection;
  for (int r = rows.first; r < rows.end; ++r) {
    const double y = g.rowTop(r) - v, rowHeight = g.rowHeightOf(r);
    if (y > area.bottom() || y + rowHeight < area.top()) continue;
    const bool rowHovered = hovered == r;
    for (int c = columns.first; c < columns.end; ++c) {
      const double x = frozen_ ? g.columnOffset(c) : g.columnOffset(c) - h;
      const QRectF inner(x, y, g.columnWidth(c) - kTyTableGridLine, rowHeight - kTyTableGridLine);
      if (!inner.intersects(area)) continue;
      cell.position = {r, c};
      cell.state = {selected == cell.position, editing == cell.position, rowHovered};
      // The editor's own widget covers the cell being edited.
      if (cell.state.editing && table_->editorAt(cell.position)) continue;
      cell.rect = inner;
      if (rowHovered) p.fillRect(inner, hover);
      // The painter gets one shared record that is refilled for each cell and points to the
      // caller's theme, so it must not keep either after it returns.
      if (painter) painter(p, cell);
      if (cell.state.active) selection = inner;
    }
  }
  // Drawn after the loop so that no neighbouring cell's content can cover the border.
  if (selection) paintSelection(p, *selection, theme, table_->isTableFocused());
}

std::optional<TyCellPosition> TyGridLayer::cellUnder(QPointF local) const {
  const QPointF inBox = mapTo(parentWidget(), local.toPoint());
  const auto p = table_->cellAtPoint(inBox);
  // While a button is held, moves arrive from outside the layer too. A cell across the frozen
  // boundary belongs to the other layer and is refused.
  if (!p || (p->column < table_->tableGeometry().frozenCount()) != frozen_) return std::nullopt;
  return p;
}

void TyGridLayer::mousePressEvent(QMouseEvent* event) {
  // A press outside the cells stores an empty value, so its release is not credited to an earlier
  // cell.
  pressed_ = cellUnder(event->position());
  if (pressed_) table_->cellPressed(*pressed_, *event);
  event->accept();
}

void TyGridLayer::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt reports a second quick press as a double click; the table decides
  // by its own rule.
  mousePressEvent(event);
}

void TyGridLayer::mouseReleaseEvent(QMouseEvent* event) {
  // The release belongs to the cell that was pressed, wherever it happens.
  if (pressed_) table_->cellReleased(*pressed_, *event);
  // Kept while another button is still down, so that button's release reaches the same cell.
  if (!event->buttons()) pressed_.reset();
  event->accept();
}

void TyGridLayer::mouseMoveEvent(QMouseEvent* event) {
  const auto p = cellUnder(event->position());
  // Over no cell, the empty value clears the hovered row.
  table_->setHoveredRow(p ? std::optional<int>(p->row) : std::nullopt);
  const auto& cursorOf = table_->params().cellCursor;
  setCursor(p && cursorOf ? cursorOf(*p) : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

}  // namespace vellumo::kits
