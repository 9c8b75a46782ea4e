#include "startup/startup_gate_steps.h"

#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_snapshot.h"
#include "platform/service_locator.h"
#include "startup/account_registration.h"
#include "shell/incoming_links.h"
#include "store/engine/app_database.h"
#include "store/engine/database_opener.h"
#include "store/maintenance/database_maintenance.h"
#include "store/pages/usage_counts.h"
#include "store/sync/sync_engine.h"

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

// The page and collection counts of the open database.
QCoro::Task<PageAndCollectionCounts> pageAndCollectionCounts(std::shared_ptr<AppDatabase> database) {
  auto counting = UsageCounts::read(*database);
  const LivePageCounts counts = co_await std::move(counting);
  co_return PageAndCollectionCounts{int(counts.pages), int(counts.collections)};
}

// The usage snapshot of the crash reports' context.
QCoro::Task<void> recordUsageSnapshot(ServiceLocator& services) {
  const auto telemetry = services.get<Telemetry>();
  TelemetrySnapshot snapshot(
      *telemetry, [database = services.get<AppDatabase>()] { return pageAndCollectionCounts(database); },
      [&services] { return AccountRegistration::signedIn(services); });
  auto recording = snapshot.record();
  co_await std::move(recording);
}

}  // namespace

StartupGate::Steps startupGateSteps(ServiceLocator& services) {
  StartupGate::Steps steps;
  steps.openDatabase = [&services] { return openWithNewOpener(services); };
  steps.runMaintenance = [&services] { return runNewMaintenance(services); };
  steps.startIncomingLinks = [&services] { services.get<IncomingLinksService>()->start(); };
  steps.subscribeAccount = [&services](std::function<void()> changed) {
    return AccountRegistration::start(services, std::move(changed));
  };
  steps.startSync = [&services] { return startSyncEngine(services); };
  steps.recordSnapshot = [&services] { return recordUsageSnapshot(services); };
  return steps;
}

}  // namespace vellumo
