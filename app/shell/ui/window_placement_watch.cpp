#include "shell/ui/window_placement_watch.h"

#include <QEvent>

namespace vellumo {

WindowPlacementWatch::WindowPlacementWatch(QWidget* window, std::function<void(const TyWindowBounds&)> onBounds)
    : QObject(window), window_(window), onBounds_(std::move(onBounds)) {
  window->installEventFilter(this);
}

TyWindowBounds WindowPlacementWatch::boundsOf(const QWidget& window) {
  // While maximised the frame to come back to is the normal one.
  const QRect frame = window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
  return {{double(frame.left()), double(frame.top()), double(frame.left() + frame.width()),
           double(frame.top() + frame.height())},
          window.isMaximized()};
}

bool WindowPlacementWatch::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange)) {
    const TyWindowBounds bounds = boundsOf(*window_);
    if (bounds != last_ && !bounds.rect.isEmpty()) {
      last_ = bounds;
      if (onBounds_) onBounds_(bounds);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vellumo
