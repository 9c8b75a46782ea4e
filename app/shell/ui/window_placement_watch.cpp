/*
 * Filters the window's events and reports its bounds when they differ from the last reported ones.
 */
#include "shell/ui/window_placement_watch.h"

#include <QEvent>

#include "kits/tessary/workspace/ui/ty_qt_window_bridge.h"

namespace vellumo {

WindowPlacementWatch::WindowPlacementWatch(QWidget* window, std::function<void(const TyWindowBounds&)> onBounds)
    : QObject(window), window_(window), onBounds_(std::move(onBounds)) {
  window->installEventFilter(this);
}

TyWindowBounds WindowPlacementWatch::boundsOf(const QWidget& window) {
  return kits::TyQtWindowBridge::boundsOf(window);
}

bool WindowPlacementWatch::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange)) {
    const TyWindowBounds bounds = boundsOf(*window_);
    // `last_` starts empty, so the first non-empty placement is always reported. It is stored
    // before the callback, so an event raised inside that with equal bounds reports nothing.
    if (bounds != last_ && !bounds.rect.isEmpty()) {
      last_ = bounds;
      if (onBounds_) onBounds_(bounds);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vellumo
