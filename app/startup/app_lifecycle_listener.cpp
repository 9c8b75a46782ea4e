/*
 * Passes each changed state to the lock before sync is woken; the first state always counts, as
 * `last_` starts empty.
 */
#include "startup/app_lifecycle_listener.h"

#include "log/diagnostic_log.h"
#include "startup/sync_wake.h"

namespace vellumo {

void AppLifecycleListener::onLifecycleChanged(AppLifecycleState state) {
  if (last_ == state) return;
  last_ = state;
  lock_.onLifecycleChanged(state);
  if (state != AppLifecycleState::resumed) return;
  try {
    wake_()->wake();
  } catch (...) {
    DiagnosticLog::record("sync", std::current_exception());
  }
}

}  // namespace vellumo
