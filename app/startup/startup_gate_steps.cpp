#include "startup/startup_gate_steps.h"

#include "platform/service_locator.h"
#include "startup/incoming_links.h"
#include "store/maintenance/database_maintenance.h"
#include "store/engine/database_opener.h"
#include "sync/sync_engine.h"

namespace vellumo {
namespace {

QCoro::Task<DatabaseOpenResult> openWithNewOpener(ServiceLocator& services) {
  // The opener belongs to this run; the container builds it anew each time.
  const auto opener = services.get<DatabaseOpener>();
  auto opening = opener->call();
  const DatabaseOpenResult result = co_await std::move(opening);
  co_return result;
}

QCoro::Task<void> runNewMaintenance(ServiceLocator& services) {
  // The run borrows what the maintenance object holds: keep it to the end.
  const auto maintenance = services.get<DatabaseMaintenance>();
  auto run = maintenance->run();
  co_await std::move(run);
}

// The engine's start (device id, clock state); the engine lives as long as
// the start runs, even if a swap drops it meanwhile.
QCoro::Task<void> startSyncEngine(ServiceLocator& services) {
  const auto engine = services.get<SyncEngine>();
  auto starting = engine->start();
  co_await std::move(starting);
}

}  // namespace

StartupGate::Steps startupGateSteps(ServiceLocator& services) {
  StartupGate::Steps steps;
  steps.openDatabase = [&services] { return openWithNewOpener(services); };
  steps.runMaintenance = [&services] { return runNewMaintenance(services); };
  steps.startIncomingLinks = [&services] { services.get<IncomingLinksService>()->start(); };
  steps.startSync = [&services] { return startSyncEngine(services); };
  return steps;
}

}  // namespace vellumo
