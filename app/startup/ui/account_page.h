// AccountPage: the account section of the settings dialog over the
// program's account: its session and photos, the sign-out of this
// computer, the notices and the current workspace's sync runner for "Sync
// now".
//
// UI thread only.
#pragma once

#include <functional>

#include "platform/provider.h"

class QWidget;

namespace vellumo {

class AccountServices;
class NoticeSink;
class SignOutFlow;
class SyncRunner;

namespace AccountPage {

// Each section asks for its parts when it is made.
struct Services {
  Provider<AccountServices> account;
  // A flow of its own for each section.
  Provider<SignOutFlow> signOut;
  Provider<NoticeSink> notices;
  // The current workspace's.
  Provider<SyncRunner> runner;
};

// Makes the section under `parent`. `afterSignOut` runs after a sign-out
// that cleared this computer's data.
std::function<QWidget*(QWidget* parent)> maker(Services services, std::function<void()> afterSignOut = {});

}  // namespace AccountPage
}  // namespace vellumo
