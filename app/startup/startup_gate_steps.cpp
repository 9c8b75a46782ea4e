#include "startup/startup_gate_steps.h"

#include "platform/service_locator.h"
#include "startup/incoming_links.h"
#include "store/database_opener.h"

namespace vellumo {
namespace {

QCoro::Task<DatabaseOpenResult> openWithNewOpener(ServiceLocator& services) {
  // The opener belongs to this run; the container builds it anew each time.
  const auto opener = services.get<DatabaseOpener>();
  auto opening = opener->call();
  const DatabaseOpenResult result = co_await std::move(opening);
  co_return result;
}

}  // namespace

StartupGate::Steps startupGateSteps(ServiceLocator& services) {
  StartupGate::Steps steps;
  steps.openDatabase = [&services] { return openWithNewOpener(services); };
  steps.startIncomingLinks = [&services] { services.get<IncomingLinksService>()->start(); };
  return steps;
}

}  // namespace vellumo
