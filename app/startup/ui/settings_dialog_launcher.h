// SettingsDialogLauncher: opens the settings dialog over the workspace's
// window, from File ▸ Settings, its shortcut, the palette and the sidebar
// (the settings command) or the crash-report notice (the privacy section),
// and makes the new tab's backup reminder.
// The dialog reads and reloads the window's own settings state and reaches
// the lock, telemetry, the reminder and the app root's dialogs through the
// container. Nothing opens while a settings dialog is open.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "settings/ui/dialog/settings_dialog.h"
#include "shell/workspace_actions.h"

namespace vellumo {

class AppRootState;
class RestoreUndo;
class ServiceLocator;
class SidebarTreeController;
class TaskScope;

namespace SettingsDialogLauncher {

struct Inputs {
  // The dialog shows over its window; nothing opens once it is gone.
  QPointer<QWidget> view;
  // All of these must outlive the commands made from them.
  ServiceLocator* services = nullptr;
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

// Opens the settings at `first`; none where the container lacks what the
// dialog needs.
std::function<void()> opener(const Inputs& inputs, SettingsSectionId first);
// Makes the backup reminder notice of a new tab; none where the container
// lacks the reminder's store or the database.
std::function<QWidget*()> backupReminder(const Inputs& inputs);

}  // namespace SettingsDialogLauncher
}  // namespace vellumo
