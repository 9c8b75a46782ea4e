// AppLockLifecycle: what the app lock needs to hear of the application's
// lifecycle, to count the time spent in the background.
//
// The app root's lifecycle listener hands it every change of state, equal
// states already filtered out. The lock's own handler notes when the
// application left the foreground (inactive, hidden, paused) and decides on
// resumed whether to lock; detached means nothing to it.
#pragma once

namespace vellumo {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLockLifecycle {
 public:
  virtual ~AppLockLifecycle() = default;
  // UI thread.
  virtual void onLifecycleChanged(AppLifecycleState state) = 0;
};

}  // namespace vellumo
