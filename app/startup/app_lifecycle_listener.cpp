#include "startup/app_lifecycle_listener.h"

#include "log/diagnostic_log.h"
#include "platform/service_locator.h"
#include "startup/sync_wake.h"

namespace vellumo {

void AppLifecycleListener::onLifecycleChanged(AppLifecycleState state) {
  if (last_ == state) return;
  last_ = state;
  lock_.onLifecycleChanged(state);
  if (state != AppLifecycleState::resumed) return;
  // Looked up at each resume: after a workspace swap the registration wakes
  // the engine over the new database.
  try {
    services_.get<SyncWake>()->wake();
  } catch (...) {
    DiagnosticLog::record("sync", std::current_exception());
  }
}

}  // namespace vellumo
