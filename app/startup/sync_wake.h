// SyncWake: how the lifecycle listener wakes sync when the application comes
// back to the foreground, so changes made elsewhere arrive at once.
//
// The container hands it out over the current workspace's sync runner.
// Waking does nothing while the runner is not started or no session exists;
// otherwise it reconnects the live feed when it is down and runs a cycle.
#pragma once

namespace vellumo {

class SyncWake {
 public:
  virtual ~SyncWake() = default;
  // UI thread; never fails to the caller.
  virtual void wake() = 0;
};

}  // namespace vellumo
