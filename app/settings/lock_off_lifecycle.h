// LockOffLifecycle: the app lock's lifecycle handler while the lock cannot be
// turned on.
//
// With the lock off, the lock controller ignores the time the application
// leaves the foreground and never locks on resume, and the idle timer stays
// stopped; so every state changes nothing. This is the handler the container
// holds until the lock's controller and idle timer exist.
#pragma once

#include "settings/app_lock_lifecycle.h"

namespace vellumo {

class LockOffLifecycle final : public AppLockLifecycle {
 public:
  void onLifecycleChanged(AppLifecycleState) override {}
};

}  // namespace vellumo
