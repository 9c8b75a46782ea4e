/*
 * Turns left presses that reach the bar into window moves or the title-bar double-click action.
 * press records where a drag may start and asks clicks_ whether this press completes a double
 * click; a later move past the drag distance hands the window to the native window's own dragging.
 * The window is looked up at each use, so it may be set or change later.
 */
#include "kits/tessary/workspace/ui/ty_title_bar.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/workspace/ty_window.h"

namespace vellumo::kits {

TyTitleBar::TyTitleBar(QWidget* child, TyWindow* window, QWidget* parent)
    : QWidget(parent), window_(window), clicks_(TyKitTime::timers()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Needs the layout made above, to which setChild adds the child.
  setChild(child);
}

void TyTitleBar::setChild(QWidget* child) {
  if (child_ == child) return;
  if (child_) child_->deleteLater();
  child_ = child;
  if (child_) layout()->addWidget(child_);
}

TyWindow* TyTitleBar::target() const { return window_ ? window_.data() : TyWindow::current(); }

void TyTitleBar::press(QMouseEvent* event) {
  // Trackpad gestures scroll and pan; they do not move the window.
  if (event->button() != Qt::LeftButton || event->pointingDevice()->type() == QInputDevice::DeviceType::TouchPad) return;
  event->accept();
  dragFrom_ = event->globalPosition();
  if (!clicks_.press(event->globalPosition())) return;
  // The press that completes a double click must not start a drag as well.
  dragFrom_.reset();
  if (TyWindow* w = target(); w && w->nativeWindow()) w->nativeWindow()->performTitleBarDoubleClick();
}

void TyTitleBar::mousePressEvent(QMouseEvent* event) { press(event); }

// Qt turns a quick second press into a double-click event; it is still the
// press the title bar counts.
void TyTitleBar::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void TyTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->globalPosition() - *dragFrom_).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared first, so one press starts at most one window move.
  dragFrom_.reset();
  if (TyWindow* w = target(); w && w->nativeWindow()) w->nativeWindow()->startDragging();
}

void TyTitleBar::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

}  // namespace vellumo::kits
