// AppComposition: what joins the registered services into the running
// program once the start-up sequence has filled the container and shown the
// window: the lifecycle listener between the application's states, the app
// lock and sync, and the start-up gate that then opens the database.
//
// The phases the gate reaches are logged under "startup". The gate's state
// (its once-flags) lives as long as the composition.
//
// UI thread only. The container must hold the registration modules' entries
// and outlive the composition.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

#include "startup/app_lifecycle_listener.h"
#include "startup/startup_gate.h"

class QGuiApplication;

namespace vellumo {

class QtLifecycleAdapter;
class ServiceLocator;

class AppComposition {
 public:
  explicit AppComposition(ServiceLocator& services);
  ~AppComposition();
  AppComposition(const AppComposition&) = delete;
  AppComposition& operator=(const AppComposition&) = delete;

  // From now on every state `app` reports reaches the lifecycle listener.
  // `app` must outlive the composition.
  void listenToLifecycle(QGuiApplication& app);
  // Called after each phase the gate reaches (after it is logged); the app
  // root shows the splash, the failure screen or the workspace by it.
  void setPhaseListener(std::function<void(DesktopAppStatus)> listener);
  // Runs the start-up gate once; never fails.
  QCoro::Task<void> prepareDatabase();
  // Completes once the background work the gate started has ended; the
  // container's services and the clock must stay until then.
  QCoro::Task<void> backgroundSettled() const { return gate_.settled(); }

  AppLifecycleListener& lifecycle() { return listener_; }
  const StartupGateState& gateState() const { return *gateState_; }

 private:
  std::shared_ptr<AppLockLifecycle> lock_;
  AppLifecycleListener listener_;
  std::unique_ptr<QtLifecycleAdapter> states_;
  std::shared_ptr<StartupGateState> gateState_;
  StartupGate gate_;
};

}  // namespace vellumo
