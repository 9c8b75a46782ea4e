// AccountPage: the account section of the settings dialog over the
// container's account: its session and photos, the sign-out of this
// computer, the container's notices and its sync wake for "Sync now".
//
// UI thread only.
#pragma once

#include <functional>

class QWidget;

namespace vellumo {

class ServiceLocator;

namespace AccountPage {

// Makes the section under `parent`; none where the container has no account
// or no notices. `services` must outlive every section made.
// `afterSignOut` runs after a sign-out that cleared this computer's data.
std::function<QWidget*(QWidget* parent)> maker(ServiceLocator& services, std::function<void()> afterSignOut = {});

}  // namespace AccountPage
}  // namespace vellumo
