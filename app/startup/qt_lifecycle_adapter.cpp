/*
 * Turns Qt's application state changes and its quit signal into calls of one callback.
 */
#include "startup/qt_lifecycle_adapter.h"

#include <QGuiApplication>

namespace vellumo {

AppLifecycleState lifecycleStateOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
  }
  // A value outside the four cases counts as inactive.
  return AppLifecycleState::inactive;
}

QtLifecycleAdapter::QtLifecycleAdapter(QGuiApplication& app, std::function<void(AppLifecycleState)> changed) {
  // With `this` as context, the connection ends with the adapter; each lambda holds its own copy
  // of `changed`.
  connect(&app, &QGuiApplication::applicationStateChanged, this,
          [changed](Qt::ApplicationState state) { changed(lifecycleStateOf(state)); });
  connect(&app, &QCoreApplication::aboutToQuit, this, [changed] { changed(AppLifecycleState::detached); });
}

}  // namespace vellumo
