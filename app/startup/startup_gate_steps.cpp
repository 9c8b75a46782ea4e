#include "startup/startup_gate_steps.h"

#include "platform/service_locator.h"
#include "startup/incoming_links.h"
#include "store/maintenance/database_maintenance.h"
#include "store/engine/database_opener.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

QCoro::Task<DatabaseOpenResult> openWithNewOpener(ServiceLocator& services) {
  // The opener belongs to this run; the container builds it anew each time.
  const auto opener = services.get<DatabaseOpener>();
  auto opening = opener->call();
  const DatabaseOpenResult result = co_await std::move(opening);
  co_return result;
}

// Maintenance works through the StoreContext; the container has one only
// once the sync change sink is registered, and until then there is nothing
// to run and nothing to report.
QCoro::Task<void> runNewMaintenance(ServiceLocator& services) {
  if (!services.isRegistered<StoreContext>()) co_return;
  // The run borrows what the maintenance object holds: keep it to the end.
  const auto maintenance = services.get<DatabaseMaintenance>();
  auto run = maintenance->run();
  co_await std::move(run);
}

}  // namespace

StartupGate::Steps startupGateSteps(ServiceLocator& services) {
  StartupGate::Steps steps;
  steps.openDatabase = [&services] { return openWithNewOpener(services); };
  steps.runMaintenance = [&services] { return runNewMaintenance(services); };
  steps.startIncomingLinks = [&services] { services.get<IncomingLinksService>()->start(); };
  return steps;
}

}  // namespace vellumo
