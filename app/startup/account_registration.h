// AccountRegistration: the account in the container. The account's objects
// (AccountServices, with AccountSession reached on its own) and the
// sign-out of this computer, which runs through the current workspace's
// sync runner (the runner also finishes an interrupted clear of this
// computer's data, at start and at every change of the signed-in user).
//
// The account outlives a workspace swap (a restore or an erase keeps the
// session in the keychain); each workspace's sync stack borrows it and
// keeps it alive while the workspace lasts.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/task_scope.h"

namespace vellumo {

class AccountServices;
class AppFolders;
class DeviceInfo;
class OpenEditorCache;
class ServiceLocator;
class TimerSource;

// Restores the stored session once, in the background, and tells its
// followers of every change of the signed-in user.
class AccountStart {
 public:
  explicit AccountStart(AccountServices& account);
  AccountStart(const AccountStart&) = delete;
  AccountStart& operator=(const AccountStart&) = delete;
  // `changed` runs at every later change of the user while the result is
  // kept.
  std::shared_ptr<void> follow(std::function<void()> changed);

 private:
  QCoro::Task<void> restore();

  AccountServices& account_;
  TaskScope scope_;  // last: ends before the members above go
};

namespace AccountRegistration {

// The open editors of a composition that has them; empty: a composition
// without editors (the data services alone).
using OpenEditorsOf = std::function<std::shared_ptr<OpenEditorCache>(ServiceLocator&)>;

struct Inputs {
  std::shared_ptr<AppFolders> folders;
  // None: this computer's description as the system gives it.
  std::shared_ptr<DeviceInfo> device;
  TimerSource* timers = nullptr;
  // What the sign-out saves first; empty: nothing.
  OpenEditorsOf editors;
};

// AccountServices and AccountSession (L), AccountStart (L) and
// SignOutFlow (F).
void registerServices(ServiceLocator& services, const Inputs& inputs);
// The start-up gate's account step: the session restored, `changed` told
// of every change of the user.
std::shared_ptr<void> start(ServiceLocator& services, std::function<void()> changed);
// Whether an account is signed in on this computer (false before the
// session is built or restored).
bool signedIn(ServiceLocator& services);
// At quit, before the container is cleared: the account's own objects
// (a workspace still holding the account keeps it until it goes).
void close(ServiceLocator& services);

}  // namespace AccountRegistration
}  // namespace vellumo
