// SyncWake: how the lifecycle listener wakes sync when the application comes
// back to the foreground, so changes made elsewhere arrive at once.
//
// The sync subsystem registers it in the container over the account-and-sync
// controller's engine. Waking does nothing while the engine is not running or
// no session exists; otherwise it reconnects the live feed when it is down
// and runs a sync cycle.
#pragma once

namespace vellumo {

class SyncWake {
 public:
  virtual ~SyncWake() = default;
  // UI thread; never fails to the caller.
  virtual void wake() = 0;
};

}  // namespace vellumo
