// AppLifecycleListener: the app root's reaction to the application's
// lifecycle.
//
// Every change of state goes to the app lock; a state equal to the last one
// seen is ignored. On resumed, and only then, sync is woken through the
// SyncWake the provider gives; a wake that fails (or is missing, a fault of
// the composition) is logged under "sync" and the listener goes on.
//
// Lives as long as the app root. UI thread only.
#pragma once

#include <optional>
#include <utility>

#include "platform/provider.h"

#include "settings/app_lock_lifecycle.h"

namespace vellumo {

class SyncWake;

class AppLifecycleListener {
 public:
  // `lock` is borrowed and must outlive the listener. `wake` is asked at
  // each resume: after a workspace swap it gives the wake over the new
  // database.
  AppLifecycleListener(AppLockLifecycle& lock, Provider<SyncWake> wake) : lock_(lock), wake_(std::move(wake)) {}
  AppLifecycleListener(const AppLifecycleListener&) = delete;
  AppLifecycleListener& operator=(const AppLifecycleListener&) = delete;

  void onLifecycleChanged(AppLifecycleState state);
  // The operating system asks whether the application may quit: it may,
  // always; nothing here holds the exit back.
  bool onExitRequested() const { return true; }

  const std::optional<AppLifecycleState>& lastState() const { return last_; }

 private:
  AppLockLifecycle& lock_;
  Provider<SyncWake> wake_;
  std::optional<AppLifecycleState> last_;
};

}  // namespace vellumo
