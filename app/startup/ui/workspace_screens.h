// Which screen a pane of the workspace shows for each kind of route, and
// which inspector the right-hand column shows for a page: the builders are
// registered here, over the workspace's services and the screen's
// collaborators. A
// kind left out shows the placeholder; no inspector builder shows "Info".
#pragma once

#include <functional>
#include <string>

#include "pages/ui/page_pane.h"
#include "platform/provider.h"
#include "shell/ui/pane_screens.h"
#include "store/pages/page.h"
#include "shell/ui/workspace_inspector_column.h"
#include "startup/ui/collection_pane.h"
#include "startup/ui/new_collection_launcher.h"
#include "startup/ui/workspace_map_screens.h"

namespace vellumo {

class ActionHost;
class AppDatabase;
class Clock;
class CreateGuidePage;
class DesktopLayoutController;
class InspectorController;
class MovePageController;
class OpenEditorCache;
class PreferenceStore;
class PurgeTrash;
class TelemetryNoticeModel;
class TimerSource;
struct WindowSettingsState;
class WorkspaceRootState;

// What the workspace's screens reach: the services shared by all of them
// are asked once, when they are installed; the rest when a screen or a
// command needs them.
struct WorkspaceScreenServices {
  Provider<AppDatabase> database;
  Provider<Clock> clock;
  Provider<ActionHost> host;
  Provider<WindowSettingsState> settings;
  Provider<CreateGuidePage> guide;
  Provider<TelemetryNoticeModel> telemetry;
  Provider<OpenEditorCache> editors;
  Provider<PreferenceStore> preferences;
  Provider<MovePageController> movePage;
  Provider<PurgeTrash> purgeTrash;
  // A controller of its own for each inspected page.
  Provider<InspectorController, std::string> inspector;
  // The services of one page pane; the timers are the platform's.
  std::function<PagePaneDeps(TimerSource& timers, const std::string& pageUid)> pagePane;
  NewCollectionLauncher::Services newCollection;
  WorkspaceScreens::CollectionServices collections;
  WorkspaceMapScreens::Services maps;
};

struct WorkspaceScreenParts {
  WorkspaceScreenServices services;
  // Outlives every screen built.
  WorkspaceRootState& root;
  // A widget of the window the screens are shown in (dialogs, language).
  QWidget* window = nullptr;
  // Opens the quick-search palette; none while the program has none.
  std::function<void()> openSearch;
  // The window's desktop layout once it is known (none before).
  std::function<DesktopLayoutController*()> layout;
  // Opens the settings at their privacy section.
  std::function<void()> openPrivacySettings;
  // Makes a new tab's backup reminder; none: new tabs show none.
  std::function<QWidget*()> backupReminder;
  // Exports a collection as a CSV file over `context`; none: not offered.
  std::function<void(QWidget* context, const Page& collection)> exportCollection;
};

namespace WorkspaceScreens {
void install(PaneScreens& screens, InspectorSlot& inspector, const WorkspaceScreenParts& parts);
}

}  // namespace vellumo
