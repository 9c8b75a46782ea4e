/*
 * Filters the events of the whole application and reports input to a shared idle timer through
 * noteActivity(). The watcher is a child of the window, so Qt deletes it along with the window,
 * and the destructor takes the filter off again.
 */
#include "settings/ui/lock/app_activity_watcher.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "settings/lock/app_lock_idle_timer.h"

namespace vellumo {

AppActivityWatcher* AppActivityWatcher::install(QWidget* window, std::shared_ptr<AppLockIdleTimer> idle) {
  return new AppActivityWatcher(window, std::move(idle));
}

AppActivityWatcher::AppActivityWatcher(QWidget* window, std::shared_ptr<AppLockIdleTimer> idle)
    : QObject(window), window_(window), idle_(std::move(idle)) {
  qApp->installEventFilter(this);
}

AppActivityWatcher::~AppActivityWatcher() { qApp->removeEventFilter(this); }

bool AppActivityWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: idle_->noteActivity(); break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::MouseMove: {
      // A move with a button held is a drag that began with a press.
      if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) break;
      // The receiver need not be a widget, and a menu or dialog that is its own window fails the
      // comparison, so neither counts here.
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->window() == window_) idle_->noteActivity();
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace vellumo
