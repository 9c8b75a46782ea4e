#include "kits/tessary/workspace/ui/ty_pane_resize_handle.h"

#include <QtGui/QMouseEvent>

#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"

namespace vellumo::kits {

TyPaneResizeHandle::TyPaneResizeHandle(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SplitHCursor);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleRole(this, QAccessible::Separator);
  setAccessibleLabel(this, TessaryTexts::of(parent).resizePanel());
}

void TyPaneResizeHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  lastX_ = event->globalPosition().x();
  if (onStart_) onStart_();
  event->accept();
}

void TyPaneResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  const double x = event->globalPosition().x();
  const double dx = x - std::exchange(lastX_, x);
  if (dx != 0 && onUpdate_) onUpdate_(dx);
}

void TyPaneResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) finish();
}

void TyPaneResizeHandle::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange) setAccessibleLabel(this, TessaryTexts::of(parentWidget()).resizePanel());
  QWidget::changeEvent(event);
}

void TyPaneResizeHandle::hideEvent(QHideEvent* event) {
  finish();  // a handle that goes away mid-drag cancels it
  QWidget::hideEvent(event);
}

void TyPaneResizeHandle::finish() {
  if (!std::exchange(dragging_, false)) return;
  if (onEnd_) onEnd_();
}

}  // namespace vellumo::kits
