// AccountRegistration: the account in the container. The account's objects
// (AccountServices, with AccountSession reached on its own), the sign-out
// of this computer, and the watch that finishes an interrupted clear of
// this computer's data over the open database.
//
// The account outlives a workspace swap (a restore or an erase keeps the
// session in the keychain); only the watch holds the database, so it goes
// before the database closes and comes back once the new one is ready.
// At quit the account closes before the container releases the database.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/task_scope.h"

namespace vellumo {

class AccountServices;
class AppFolders;
class DatabaseBoundServices;
class DeviceInfo;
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

struct Inputs {
  std::shared_ptr<AppFolders> folders;
  // None: this computer's description as the system gives it.
  std::shared_ptr<DeviceInfo> device;
  TimerSource* timers = nullptr;
};

// AccountServices and AccountSession (L), AccountStart (L), SignOutFlow (F)
// and LocalDataWatch (L).
void registerServices(ServiceLocator& services, const Inputs& inputs);
// The watch among the services that follow a replaced workspace.
void bind(DatabaseBoundServices& bound);
// The start-up gate's account step: the session restored, the watch over
// the ready database, `changed` told of every change of the user.
std::shared_ptr<void> start(ServiceLocator& services, std::function<void()> changed);
// Whether an account is signed in on this computer (false before the
// session is built or restored).
bool signedIn(ServiceLocator& services);
// Before the database closes for a swap: the watch goes.
void releaseDatabase(ServiceLocator& services);
// Once the swap opened the new database: the watch over it.
void resumeDatabase(ServiceLocator& services);
// At quit, before the container is cleared: the watch, then the account.
void close(ServiceLocator& services);

}  // namespace AccountRegistration
}  // namespace vellumo
