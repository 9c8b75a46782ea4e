// WorkspaceAccountButton: the sidebar's account and sync button over the
// program's account and the current workspace's sync runner, with the
// account actions it offers (sign-in, "Sync Now", the account switch) and
// its two ways into the settings.
//
// UI thread only.
#pragma once

#include <functional>

#include "platform/provider.h"

class QWidget;

namespace vellumo {

class AccountServices;
class ActionHost;
class Clock;
class SignOutFlow;
class SyncRunner;

namespace WorkspaceAccountButton {

// Asked once, when the button is built.
struct Services {
  Provider<AccountServices> account;
  Provider<SignOutFlow> signOut;
  Provider<ActionHost> host;
  // The current workspace's.
  Provider<SyncRunner> runner;
  Provider<Clock> clock;
};

// The button, which keeps what it uses until it goes. `afterSignOut` runs
// after a sign-out from its menu cleared this computer's data.
QWidget* build(const Services& services, std::function<void()> openAccount, std::function<void()> openSettings,
               std::function<void()> afterSignOut, QWidget* parent);

}  // namespace WorkspaceAccountButton
}  // namespace vellumo
