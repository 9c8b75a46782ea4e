/*
 * Passes window operations on to a QWidget and does nothing when that widget is gone. With a
 * handler set, a close event is swallowed and `ask` awaits the decision; a yes sets `approved_`
 * and closes again, and that second event passes the filter.
 */
#include "shell/ui/qt_main_window_bridge.h"

#include <QCloseEvent>

#include "platform/detached_task.h"

namespace vellumo {

QtMainWindowBridge::QtMainWindowBridge(QWidget* window, QObject* parent) : QObject(parent) { setWindow(window); }

void QtMainWindowBridge::setWindow(QWidget* window) {
  // Without this the former window's events would still come through this filter.
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

void QtMainWindowBridge::close() {
  if (window_) window_->close();
}

void QtMainWindowBridge::setFullScreen(bool fullScreen) {
  if (!window_) return;
  if (fullScreen) {
    window_->showFullScreen();
  } else {
    window_->showNormal();
  }
}

bool QtMainWindowBridge::isFullScreen() const { return window_ && window_->isFullScreen(); }

void QtMainWindowBridge::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

bool QtMainWindowBridge::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Close || !shouldClose_ || approved_) {
    return QObject::eventFilter(watched, event);
  }
  event->ignore();
  startDetached(ask(window_), "close_guard");
  return true;
}

QCoro::Task<void> QtMainWindowBridge::ask(QPointer<QWidget> window) {
  // A copy, since setShouldClose may replace the member while the coroutine is suspended.
  const ShouldClose handler = shouldClose_;
  const bool allowed = co_await handler();
  // The window may have been destroyed during the wait; the QPointer is then null.
  if (!allowed || !window) co_return;
  approved_ = true;
  // Queued: the decision may come while Qt still handles the close event it
  // answers, and Qt refuses a close from inside a close.
  QMetaObject::invokeMethod(
      window.data(), [window] { window->close(); }, Qt::QueuedConnection);
}

}  // namespace vellumo
