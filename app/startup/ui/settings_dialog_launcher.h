// SettingsDialogLauncher: opens the settings dialog over the workspace's
// window, from File ▸ Settings, its shortcut, the palette and the sidebar
// (the settings command) or the crash-report notice (the privacy section),
// and makes the new tab's backup reminder.
// The dialog reads and reloads the window's own settings state and reaches
// the lock, telemetry, the reminder and the app root's dialogs through the
// services it is given. Nothing opens while a settings dialog is open.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "platform/provider.h"
#include "settings/ui/dialog/settings_dialog.h"
#include "shell/workspace_actions.h"
#include "startup/ui/account_page.h"

namespace vellumo {

class ActionHost;
class AppDatabase;
class AppFolders;
class AppLockActivity;
class AppLockController;
class AppPreferences;
class AppRootState;
class BackupReminderStore;
class Clock;
class DataToolsController;
class RestoreUndo;
class SettingsStore;
class SidebarTreeController;
class TaskScope;
class Telemetry;
struct WindowSettingsState;

namespace SettingsDialogLauncher {

// What the dialog and the reminder reach, each time one is made.
struct Services {
  Provider<WindowSettingsState> window;
  Provider<SettingsStore> store;
  Provider<AppLockController> lock;
  Provider<AppLockActivity> activity;
  Provider<Telemetry> telemetry;
  Provider<BackupReminderStore> reminders;
  Provider<Clock> clock;
  Provider<ActionHost> notices;
  Provider<AppPreferences> preferences;
  Provider<AppFolders> folders;
  // The current workspace's.
  Provider<AppDatabase> database;
  Provider<DataToolsController> dataTools;
  AccountPage::Services account;
};

struct Inputs {
  // The dialog shows over its window; nothing opens once it is gone.
  QPointer<QWidget> view;
  // All of these must outlive the commands made from them.
  const Services* services = nullptr;
  AppRootState* root = nullptr;
  SidebarTreeController* sidebar = nullptr;
  // The workspace's commands: the data page runs its backup, restore and
  // export.
  const AppCommands* app = nullptr;
  const TaskScope* scope = nullptr;
  // After a sign-out cleared this computer's data: the workspace shows a
  // valid view of what is left; none: nothing more.
  std::function<void()> afterSignOut;
  // The restore's undo, whose copy the data page tells of; empty: none.
  std::function<std::shared_ptr<RestoreUndo>()> restoreUndo;
};

// Opens the settings at `first`; none without the services or the scope.
std::function<void()> opener(const Inputs& inputs, SettingsSectionId first);
// Makes the backup reminder notice of a new tab; none without the services.
std::function<QWidget*()> backupReminder(const Inputs& inputs);

}  // namespace SettingsDialogLauncher
}  // namespace vellumo
