/*
 * Turns horizontal drags into start, update and end callbacks while the widgets it covers still
 * get mouse and wheel events. `beneath` finds the covered widget, `passOn` sends it copies of
 * mouse events, and `hoverBeneath` gives it matching enter and leave events. Once a left press has
 * begun a drag, moves go to `onUpdate_` instead of beneath, until `finish` ends it on the left
 * release or when the handle is hidden.
 */
#include "kits/tessary/workspace/ui/ty_pane_resize_handle.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"

namespace vellumo::kits {

TyPaneResizeHandle::TyPaneResizeHandle(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SplitHCursor);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, moves would arrive only with a button held, and hover could not be passed
  // on.
  setMouseTracking(true);
  setAccessibleRole(this, QAccessible::Separator);
  setAccessibleLabel(this, TessaryTexts::of(parent).resizePanel());
}

QWidget* TyPaneResizeHandle::beneath(QPointF globalPos) {
  QWidget* parent = parentWidget();
  if (!parent) return nullptr;
  // What the pointer would reach were the handle not there.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  QWidget* under = parent->childAt(parent->mapFromGlobal(globalPos).toPoint());
  // `childAt` skips widgets with this attribute, so it is on just for the lookup; left on, the
  // handle would get no mouse events itself.
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  return under ? under : parent;
}

void TyPaneResizeHandle::hoverBeneath(QWidget* now, QPointF globalPos) {
  if (now == hovered_) return;
  if (hovered_) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hovered_, &leave);
  }
  hovered_ = now;
  if (now) {
    QEnterEvent enter(now->mapFromGlobal(globalPos), now->window()->mapFromGlobal(globalPos), globalPos);
    QApplication::sendEvent(now, &enter);
  }
}

void TyPaneResizeHandle::passOn(const QMouseEvent& event, std::optional<QPointF> at) {
  // Moves go to what lies under the pointer now. A release goes to the widget that took the press,
  // even when the pointer has left it.
  QWidget* target = event.type() == QEvent::MouseMove || !pressedBeneath_ ? beneath(event.globalPosition()) : pressedBeneath_.data();
  if (!target) return;
  if (event.type() == QEvent::MouseMove && event.buttons() == Qt::NoButton) hoverBeneath(target, event.globalPosition());
  QMouseEvent copy(event.type(), at.value_or(target->mapFromGlobal(event.globalPosition())), event.globalPosition(),
                   event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
  QApplication::sendEvent(target, &copy);
}

void TyPaneResizeHandle::mousePressEvent(QMouseEvent* event) {
  // The press also reaches what lies beneath; the drag decides later
  // whether it was a click there.
  pressedBeneath_ = beneath(event->globalPosition());
  passOn(*event);
  if (event->button() != Qt::LeftButton) return event->accept();
  dragging_ = true;
  moved_ = false;
  lastX_ = event->globalPosition().x();
  if (onStart_) onStart_();
  event->accept();
}

void TyPaneResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return passOn(*event);
  const double x = event->globalPosition().x();
  // Each step counts from the last move, in global x so that a handle moving along does not
  // distort it: a press at 400 and moves to 403 and 401 give 3 and -2.
  const double dx = x - std::exchange(lastX_, x);
  if (dx != 0) moved_ = true;
  if (dx != 0 && onUpdate_) onUpdate_(dx);
}

void TyPaneResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
  // After a drag, what lies beneath sees the press end away from it, so a
  // drag is never also a click there.
  if (pressedBeneath_) passOn(*event, moved_ ? std::optional<QPointF>(QPointF(-1, -1)) : std::nullopt);
  pressedBeneath_.clear();
  if (event->button() == Qt::LeftButton) finish();
}

void TyPaneResizeHandle::wheelEvent(QWheelEvent* event) {
  QWidget* target = beneath(event->globalPosition());
  if (!target) return event->ignore();
  QWheelEvent copy(target->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                   event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                   event->source(), event->pointingDevice());
  QApplication::sendEvent(target, &copy);
  // Accepted once forwarded, so Qt does not offer the same step to the handle's parent too.
  event->accept();
}

void TyPaneResizeHandle::leaveEvent(QEvent* event) {
  hoverBeneath(nullptr, {});
  QWidget::leaveEvent(event);
}

void TyPaneResizeHandle::changeEvent(QEvent* event) {
  // The texts are looked up through the parent, so a new parent can mean another label.
  if (event->type() == QEvent::ParentChange) setAccessibleLabel(this, TessaryTexts::of(parentWidget()).resizePanel());
  QWidget::changeEvent(event);
}

void TyPaneResizeHandle::hideEvent(QHideEvent* event) {
  finish();  // a handle that goes away mid-drag cancels it
  QWidget::hideEvent(event);
}

void TyPaneResizeHandle::finish() {
  // The flag is cleared before the callback, so hiding the handle from within `onEnd_`, or after
  // the release, does not end the drag twice.
  if (!std::exchange(dragging_, false)) return;
  if (onEnd_) onEnd_();
}

}  // namespace vellumo::kits
