/*
 * Wires the lock, the lifecycle listener and the start-up gate together from the container.
 * Application states flow through the adapter into the listener, and gate phases flow through the
 * shared gate state into the log and then to the app root's callback.
 */
#include "startup/app_composition.h"

#include "log/diagnostic_log.h"
#include "platform/service_locator.h"
#include "startup/qt_lifecycle_adapter.h"
#include "startup/startup_gate_steps.h"
#include "startup/sync_wake.h"

namespace vellumo {
namespace {

// What the start-up gate reached, for the log.
const char* phaseCode(DesktopAppStatus phase) {
  switch (phase) {
    case DesktopAppStatus::ready: return "database_ready";
    case DesktopAppStatus::migrationFailed: return "database_migration_failed";
    case DesktopAppStatus::preparing: break;
  }
  return "database_preparing";
}

}  // namespace

// The listener takes a reference to the lock, so `lock_` must stay declared before `listener_`.
AppComposition::AppComposition(ServiceLocator& services)
    : lock_(services.get<AppLockLifecycle>()),
      listener_(*lock_, services.provider<SyncWake>()),
      gateState_(std::make_shared<StartupGateState>()),
      gate_(startupGateSteps(services)) {
  // Installs the logging part at once, so phases are logged even if no listener is ever set.
  setPhaseListener({});
}

void AppComposition::setPhaseListener(std::function<void(DesktopAppStatus)> listener) {
  gateState_->phaseChanged = [listener = std::move(listener)](DesktopAppStatus phase) {
    DiagnosticLog::info("startup", phaseCode(phase));
    if (listener) listener(phase);
  };
}

// Defined here because destroying `states_` needs the adapter's full type.
AppComposition::~AppComposition() = default;

void AppComposition::listenToLifecycle(QGuiApplication& app) {
  states_ = std::make_unique<QtLifecycleAdapter>(
      app, [listener = &listener_](AppLifecycleState state) { listener->onLifecycleChanged(state); });
}

QCoro::Task<void> AppComposition::prepareDatabase() { return gate_.prepare(gateState_); }

}  // namespace vellumo
