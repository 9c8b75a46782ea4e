/*
 * Follows one left-button drag with a flag set by the press and cleared by the release, and hands
 * global pointer positions to two callbacks, either of which may be empty. rowDropIndex() stands
 * apart and turns the y of such a position into an index.
 */
#include "collections/screen/ui/row_drag_handle.h"

#include <QtGui/QMouseEvent>

#include "kits/fenwyk/ui/fw_icon.h"

namespace vellumo {

RowDragHandle::RowDragHandle(const QString& tooltip, Report moved, Report dropped, QWidget* parent)
    : QWidget(parent), moved_(std::move(moved)), dropped_(std::move(dropped)) {
  setFixedSize(28, 28);
  setCursor(Qt::OpenHandCursor);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  auto* icon = new kits::FwIcon(kits::FwIcons::reorder, 16, this);
  // The icon sits over the middle of the handle, (28 - 16) / 2 = 6 from each edge, so mouse events
  // have to pass through it.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon->move(6, 6);
}

void RowDragHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void RowDragHandle::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && moved_) moved_(event->globalPosition().toPoint());
}

void RowDragHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return;
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
  // The report may rebuild the list this handle is in: nothing after it.
  if (dropped_) dropped_(event->globalPosition().toPoint());
}

int rowDropIndex(const std::vector<QWidget*>& rows, int dragged, int globalY) {
  int index = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (i == dragged) continue;
    const QWidget* row = rows[static_cast<std::size_t>(i)];
    // With middles at 10, 30 and 50 and row 0 dragged, y 40 passes row 1 and stops at row 2,
    // giving 1; y 60 gives 2, the end.
    if (globalY < row->mapToGlobal(QPoint(0, row->height() / 2)).y()) return index;
    ++index;
  }
  return index;
}

}  // namespace vellumo
