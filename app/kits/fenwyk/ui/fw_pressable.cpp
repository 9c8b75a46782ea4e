/*
 * Turns mouse presses and activation keys into calls of activate(), which subclasses supply and
 * may pass on to runOnPressed(). The press only sets a flag and the release decides, so dragging
 * off the control cancels.
 */
#include "kits/fenwyk/ui/fw_pressable.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace vellumo::kits {

void FwPressable::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  setFocusPolicy(onPressed_ ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(onPressed_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  onPressedChanged();
}

void FwPressable::runOnPressed() {
  if (!onPressed_) return;
  auto callback = onPressed_;
  callback();
}

void FwPressable::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !onPressed_) return event->ignore();
  pressed_ = true;
  update();
}

void FwPressable::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return event->ignore();
  // Cleared before activate(), so whatever the activation runs already finds the control released.
  pressed_ = false;
  update();
  if (rect().contains(event->position().toPoint())) activate();
}

void FwPressable::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) activate();
  else QWidget::keyPressEvent(event);
}

}  // namespace vellumo::kits
