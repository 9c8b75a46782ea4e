// QtLifecycleAdapter: Qt's application states as lifecycle states.
//
// Qt reports Active, Inactive, Hidden and Suspended through
// QGuiApplication::applicationStateChanged; they become resumed, inactive,
// hidden and paused. The end of the event loop (aboutToQuit) becomes
// detached. Which states arrive, and in which order, is the platform's.
#pragma once

#include <functional>

#include <QObject>

#include "settings/app_lock_lifecycle.h"

class QGuiApplication;

namespace vellumo {

AppLifecycleState lifecycleStateOf(Qt::ApplicationState state);

class QtLifecycleAdapter : public QObject {
 public:
  // Calls `changed` with every state `app` reports from now on; `app` must
  // outlive the adapter.
  QtLifecycleAdapter(QGuiApplication& app, std::function<void(AppLifecycleState)> changed);
};

}  // namespace vellumo
