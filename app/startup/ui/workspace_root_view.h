// WorkspaceRootView: what the app root shows once the database is ready —
// the workspace screen over this screen's collaborators, with the sidebar
// in its left column. The desktop layout is the root's when it hands one
// over; otherwise the stored layout is read first and the screen follows.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/provider.h"
#include "platform/task_scope.h"
#include "startup/ui/program_pieces.h"
#include "startup/ui/settings_dialog_launcher.h"
#include "startup/ui/workspace_account_button.h"
#include "startup/ui/workspace_screens.h"
#include "startup/ui/workspace_search.h"
#include "startup/workspace_root_state.h"
#include "shell/workspace_actions.h"

namespace vellumo {

class ActionHost;
class AppDatabase;
class AppFolders;
class Clock;
class CreateGuidePage;
class DataToolsController;
class DesktopLayoutController;
class ExportCommandSet;
class FocusedPageEditor;
struct InspectorSlot;
class OpenEditorCache;
class PaneScreens;
class QtMainWindowBridge;
class QtTimerSource;
class SidebarTree;
class WindowCloseGuard;
class WindowPrefsStore;
class WorkspaceRootState;
class WorkspaceSearch;
class WorkspaceShellScreen;

class WorkspaceRootView final : public QWidget {
 public:
  // What the view and the screens it builds reach.
  struct Services {
    WorkspaceRootState::Services state;
    WorkspaceSearch::Services search;
    WorkspaceScreenServices screens;
    SettingsDialogLauncher::Services settings;
    WorkspaceAccountButton::Services account;
    Provider<OpenEditorCache> editors;
    Provider<AppFolders> folders;
    // The current workspace's.
    Provider<AppDatabase> database;
    Provider<Clock> clock;
    Provider<ActionHost> host;
    Provider<CreateGuidePage> guide;
    Provider<WindowPrefsStore> windowPrefs;
    Provider<DataToolsController> dataTools;
  };

  // A `given` layout must outlive the view.
  WorkspaceRootView(Services services, const ProgramPieces& pieces, DesktopLayoutController* given,
                    QWidget* parent = nullptr);
  ~WorkspaceRootView() override;

  // None until the screen is built.
  WorkspaceShellScreen* shell() const;
  WorkspaceRootState& state() const { return *state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QCoro::Task<void> loadLayout();
  QCoro::Task<void> newPage();
  void build(DesktopLayoutController& desktop);

  const Services services_;
  std::unique_ptr<WorkspaceRootState> state_;
  std::unique_ptr<QtMainWindowBridge> window_;
  // The window's close guard when the program has one (its own otherwise),
  // holding this screen's guard: the open pages are saved before closing.
  std::shared_ptr<WindowCloseGuard> closeGuard_;
  std::optional<std::uint64_t> editorsGuard_;
  std::unique_ptr<PaneScreens> screens_;
  std::unique_ptr<InspectorSlot> inspector_;
  std::unique_ptr<WorkspaceSearch> search_;
  std::unique_ptr<QtTimerSource> timers_;
  std::shared_ptr<WindowPrefsStore> prefs_;
  std::unique_ptr<DesktopLayoutController> ownLayout_;
  std::unique_ptr<ExportCommandSet> exports_;
  // The layout the screen was built over (the root's or its own).
  DesktopLayoutController* desktop_ = nullptr;
  AppCommands commands_;
  FocusedPageEditor* focusedEditor_ = nullptr;  // a child
  QPointer<WorkspaceShellScreen> shell_;
  QPointer<SidebarTree> sidebar_;
  // The sidebar's account and sync button, built with the view and handed
  // to the sidebar once that is built.
  QPointer<QWidget> accountButton_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
