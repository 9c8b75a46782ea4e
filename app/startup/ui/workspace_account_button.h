// WorkspaceAccountButton: the sidebar's account and sync button over the
// container's account and the current workspace's sync runner, with the
// account actions it offers (sign-in, "Sync Now", the account switch) and
// its two ways into the settings.
//
// UI thread only.
#pragma once

#include <functional>

class QWidget;

namespace vellumo {

class ServiceLocator;

namespace WorkspaceAccountButton {

// The button, which keeps what it uses until it goes. `afterSignOut` runs
// after a sign-out from its menu cleared this computer's data.
QWidget* build(ServiceLocator& services, std::function<void()> openAccount, std::function<void()> openSettings,
               std::function<void()> afterSignOut, QWidget* parent);

}  // namespace WorkspaceAccountButton
}  // namespace vellumo
