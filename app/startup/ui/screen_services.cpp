/*
 * Fills the service structs of the screens with providers drawn from one container. The structs
 * nest: the start phase carries the whole workspace set, which in turn carries the sets of the
 * workspace screens, the settings dialog and the account parts. Filling them gathers providers
 * rather than the services themselves, apart from the page pane, which gets a closure that goes
 * back to the container for each pane.
 */
#include "startup/ui/screen_services.h"

#include <optional>
#include <string>

#include "account/account_services.h"
#include "account/sign_out_flow.h"
#include "backup/ui/data_tools_controller.h"
#include "collections/screen/collection_view_controller.h"
#include "collections/screen/new_collection_controller.h"
#include "collections/screen/new_property_controller.h"
#include "collections/screen/properties_controller.h"
#include "collections/screen/property_controller.h"
#include "colors/color_settings.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_notice_model.h"
#include "editor/engine/open_editor_cache.h"
#include "graph/graph_controller.h"
#include "log/app_folders.h"
#include "pages/move/move_page_controller.h"
#include "pages/page_actions.h"
#include "pages/sidebar_tree_controller.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "search/search_source.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/lock/app_lock_activity.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/reminder/backup_reminder_store.h"
#include "settings/settings_store.h"
#include "shell/incoming_links.h"
#include "shell/inspector/inspector_controller.h"
#include "shell/tabs_controller.h"
#include "shell/window_prefs_store.h"
#include "startup/database_bound_services.h"
#include "startup/ui/page_pane_composition.h"
#include "store/collections/collection_repository.h"
#include "store/collections/collection_service.h"
#include "store/collections/property_option_actions.h"
#include "store/collections/update_cell_value.h"
#include "store/engine/app_database.h"
#include "store/pages/collection_entries.h"
#include "store/pages/create_guide_page.h"
#include "store/pages/create_page.h"
#include "store/pages/page_preview_text.h"
#include "store/pages/page_repository.h"
#include "store/pages/purge_trash.h"
#include "sync/engine/sync_runner.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"

namespace vellumo::ScreenServices {
namespace {

using L = ServiceLocator;

// Filled by position, so the order here must follow the field order of the struct; moving a line
// means moving the field too. The first four providers take a string each time they are asked, the
// others take nothing.
WorkspaceScreens::CollectionServices collections(L& l) {
  return {l.providerWith<CollectionViewController, std::string>(),
          l.providerWith<PropertiesController, std::string>(),
          l.providerWith<PropertyController, std::string>(),
          l.providerWith<NewPropertyController, std::string>(),
          l.provider<CollectionService>(),
          l.provider<ColorSettings>(),
          l.provider<AppDatabase>(),
          l.provider<CreateCollectionEntry>(),
          l.provider<PageRepository>(),
          l.provider<CollectionRepository>(),
          l.provider<UpdateCellValue>(),
          l.provider<PropertyOptionActions>(),
          l.provider<ExternalLinks>(),
          l.provider<NoticeSink>(),
          l.provider<Clock>()};
}

WorkspaceScreenServices screens(L& l) {
  WorkspaceScreenServices made;
  made.database = l.provider<AppDatabase>();
  made.clock = l.provider<Clock>();
  made.host = l.provider<ActionHost>();
  made.settings = l.provider<WindowSettingsState>();
  made.guide = l.provider<CreateGuidePage>();
  made.telemetry = l.provider<TelemetryNoticeModel>();
  made.editors = l.provider<OpenEditorCache>();
  made.preferences = l.provider<PreferenceStore>();
  made.movePage = l.provider<MovePageController>();
  made.purgeTrash = l.provider<PurgeTrash>();
  made.inspector = l.providerWith<InspectorController, std::string>();
  // The closure keeps the container's address because a pane's services depend on the timers and
  // the page uid, which are known only when the pane is made. Each call therefore builds a new set
  // of dependencies, and the container has to be alive for every such call, not only while this
  // function runs.
  L* container = &l;
  made.pagePane = [container](TimerSource& timers, const std::string& pageUid) {
    return pagePaneDepsFrom(*container, timers, pageUid);
  };
  made.newCollection = {l.provider<NoticeSink>(), l.provider<NewCollectionController>()};
  made.collections = collections(l);
  // The graph's argument is optional, so its controller can be asked for with nullopt as well as
  // with a string. The other keyed providers here need a string.
  made.maps = {l.providerWith<GraphController, std::optional<std::string>>(), l.provider<PagePreviewText>()};
  return made;
}

SettingsDialogLauncher::Services settings(L& l) {
  SettingsDialogLauncher::Services made;
  made.window = l.provider<WindowSettingsState>();
  made.store = l.provider<SettingsStore>();
  made.lock = l.provider<AppLockController>();
  made.activity = l.provider<AppLockActivity>();
  made.telemetry = l.provider<Telemetry>();
  made.reminders = l.provider<BackupReminderStore>();
  made.clock = l.provider<Clock>();
  // Notices go through the action host here, whose notify takes the asking widget as context. The
  // account page set below is given a NoticeSink instead, so the two are not interchangeable.
  made.notices = l.provider<ActionHost>();
  made.preferences = l.provider<AppPreferences>();
  made.folders = l.provider<AppFolders>();
  made.database = l.provider<AppDatabase>();
  made.dataTools = l.provider<DataToolsController>();
  made.account = accountPage(l);
  return made;
}

}  // namespace

// Used for the account page inside the settings dialog and offered to callers outside as well, so
// both get the same four services. Filled by position.
AccountPage::Services accountPage(L& l) {
  return {l.provider<AccountServices>(), l.provider<SignOutFlow>(), l.provider<NoticeSink>(), l.provider<SyncRunner>()};
}

// Several services, such as the database, the clock and the open editors, are asked for in more
// than one part. Each part holds a provider of its own, so one part can be changed without taking
// a service from another.
WorkspaceRootView::Services workspace(L& l) {
  WorkspaceRootView::Services made;
  made.state = {l.provider<AppDatabase>(),           l.provider<Clock>(),       l.provider<TabsController>(),
                l.provider<SidebarTreeController>(), l.provider<PageActions>(), l.provider<OpenEditorCache>(),
                l.provider<IncomingLinksService>()};
  made.search = {l.provider<StoreSearchSource>(), l.provider<PreferenceStore>(), l.provider<Clock>(),
                 l.provider<CreatePage>()};
  made.screens = screens(l);
  made.settings = settings(l);
  // Not the set accountPage makes: this one takes the action host where that one takes the notice
  // sink, and has the clock as a fifth member.
  made.account = {l.provider<AccountServices>(), l.provider<SignOutFlow>(), l.provider<ActionHost>(),
                  l.provider<SyncRunner>(), l.provider<Clock>()};
  made.editors = l.provider<OpenEditorCache>();
  made.folders = l.provider<AppFolders>();
  made.database = l.provider<AppDatabase>();
  made.clock = l.provider<Clock>();
  made.host = l.provider<ActionHost>();
  made.guide = l.provider<CreateGuidePage>();
  made.windowPrefs = l.provider<WindowPrefsStore>();
  made.dataTools = l.provider<DataToolsController>();
  return made;
}

// The workspace set is built together with the start phase's own, before it is known which screen
// will show. It is the part handed on to the workspace view when that screen is made.
StartPhaseScreens::Services startPhase(L& l) {
  return {l.provider<DatabaseBoundServices>(), l.provider<NoticeSink>(), l.provider<DataToolsController>(),
          workspace(l)};
}

}  // namespace vellumo::ScreenServices
