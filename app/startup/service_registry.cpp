#include "startup/service_registry.h"

#include <QtCore/QCoreApplication>

#include <tuple>
#include <utility>

#include "account/account_services.h"
#include "account/client_identity.h"
#include "l10n/localization_scope.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/device_info.h"
#include "sync/apply/conflict_label.h"
#include "sync/engine/sync_runner.h"

#include "attachments/attachment_availability.h"
#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_importer.h"
#include "attachments/attachment_locations.h"
#include "attachments/download_attachment.h"
#include "attachments/set_page_cover.h"
#include "model/collections/collection_view_config.h"
#include "colors/color_settings.h"
#include "model/collections/view_type.h"
#include "log/app_folders.h"
#include "diagnostics/crash_report_options.h"
#include "diagnostics/crash_report_setup.h"
#include "diagnostics/crash_reporter.h"
#include "diagnostics/device_id_folder.h"
#include "diagnostics/install_id_store.h"
#include "diagnostics/perf_span.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_notice_model.h"
#include "diagnostics/telemetry_option.h"
#include "editor/engine/open_editor_cache.h"
#include "editor/engine/reading_positions.h"
#include "editor/input/block_clipboard.h"
#include "pages/page_view_controller.h"
#include "pages/host_page_notices.h"
#include "pages/move/move_page_controller.h"
#include "pages/page_action_texts.h"
#include "pages/page_actions.h"
#include "pages/root_lists.h"
#include "platform/clock.h"
#include "platform/crash_report/local_crash_report_client.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/secure_storage.h"
#include "platform/service_locator.h"
#include "platform/system_channel.h"
#include "platform/timer_source.h"
#include "platform/external_links.h"
#include "store/search_index/search_index_writer.h"
#include "search/search_pages.h"
#include "search/search_repository.h"
#include "search/search_source.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/lock/app_lock_activity.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/lock/app_lock_idle_timer.h"
#include "settings/lock/lock_authenticator.h"
#include "settings/reminder/backup_reminder_store.h"
#include "settings/preference_diagnostics_settings.h"
#include "settings/settings_prefs.h"
#include "settings/settings_store.h"
#include "pages/sidebar_tree_controller.h"
#include "shell/inspector/inspector_controller.h"
#include "shell/inspector/inspector_sources.h"
#include "shell/opened_files_channel.h"
#include "shell/store_page_records.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"
#include "shell/window_prefs_store.h"
#include "startup/account_registration.h"
#include "startup/database_bound_services.h"
#include "startup/graph_services.h"
#include "startup/held_service.h"
#include "shell/incoming_links.h"
#include "startup/sync_wake.h"
#include "startup/workspace.h"
#include "startup/workspace_swap.h"
#include "store/engine/database_worker.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"
#include "ui_services/service_locator_handle.h"
#include "store/engine/app_database.h"
#include "store/pages/archive_pages.h"
#include "store/write/attachment_block_write.h"
#include "store/write/attachment_store.h"
#include "store/pages/collection_entries.h"
#include "store/collections/collection_repository.h"
#include "store/pages/collection_view_adder.h"
#include "store/pages/compute_page_stats.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/create_guide_page.h"
#include "store/pages/create_page.h"
#include "store/maintenance/database_maintenance.h"
#include "store/engine/database_opener.h"
#include "store/engine/meta_store.h"
#include "store/collections/collection_service.h"
#include "store/collections/collection_starters.h"
#include "store/collections/edit_collection_schema.h"
#include "store/pages/entry_from_template.h"
#include "store/write/link_queries.h"
#include "store/pages/move_destinations.h"
#include "store/pages/load_backlinks.h"
#include "store/pages/move_page.h"
#include "store/pages/page_ancestors.h"
#include "store/pages/page_cover_write.h"
#include "store/duplicate/duplicate_page.h"
#include "store/pages/page_duplicator.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_reader.h"
#include "store/pages/page_preview_text.h"
#include "store/pages/page_reader.h"
#include "store/pages/page_updater.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_trash.h"
#include "store/pages/pinned_pages.h"
#include "store/pages/place_pages.h"
#include "store/collections/property_option_actions.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "collections/screen/collection_view_controller.h"
#include "collections/screen/new_collection_controller.h"
#include "collections/screen/new_property_controller.h"
#include "collections/screen/properties_controller.h"
#include "collections/screen/property_controller.h"
#include "store/collection_screen/collection_default_template.h"
#include "store/collection_screen/collection_view_reads.h"
#include "store/collection_screen/property_reads.h"
#include "store/collections/entry_query_service.h"
#include "store/collections/update_cell_value.h"
#include "store/collections/view_service.h"
#include "store/pages/purge_trash.h"
#include "store/maintenance/remove_attachments.h"
#include "store/pages/rename_page.h"
#include "store/pages/record_page_visit.h"
#include "store/write/save_blocks.h"
#include "store/collections/schema_purge_store.h"
#include "store/pages/set_full_width.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/sync/sync_engine.h"
#include "store/write/sync_local_store.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

using L = ServiceLocator;

// T over the registered Collaborators, handed to its constructor in this
// order; the instance holds them. A collaborator is looked up only when T is
// built, so T may be registered before its collaborators, or while one of
// them is still missing from the build.
template <typename T, typename... Collaborators>
std::shared_ptr<T> over(L& services) {
  // Braced, so the lookups run in the listed order.
  std::tuple<std::shared_ptr<Collaborators>...> parts{services.get<Collaborators>()...};
  return std::apply([](const auto&... part) { return holding(std::make_unique<T>(*part...), part...); }, parts);
}

template <typename T, typename... Collaborators>
void factoryOver(L& services) {
  services.registerFactory<T>(over<T, Collaborators...>);
}

template <typename T, typename... Collaborators>
void lazyOver(L& services) {
  services.registerLazySingleton<T>(over<T, Collaborators...>);
}

// Page operations over the page repository and a fresh unit of work each,
// registered in the listed order.
template <typename... Operations>
void pageOperations(L& services) {
  (factoryOver<Operations, PageRepository, UnitOfWork>(services), ...);
}

// T as the current workspace's part: each lookup reaches the workspace of
// the moment, so after a swap it is the new one's.
template <typename T>
void fromWorkspace(L& services, T& (Workspace::*part)()) {
  services.registerFactory<T>([part](L& l) {
    const std::shared_ptr<Workspace>& workspace = l.get<CurrentWorkspace>()->get();
    return workspace->share(((*workspace).*part)());
  });
}

// The notices of a program that shows none (a container filled without the
// desktop's toasts): each is dropped.
class DroppedNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString&, NoticeKind, NoticeAction) override { return -1; }
};

// Wakes the sync runner of the current workspace.
class RunnerWake final : public SyncWake {
 public:
  explicit RunnerWake(std::shared_ptr<SyncRunner> runner) : runner_(std::move(runner)) {}
  void wake() override { runner_->wake(); }

 private:
  std::shared_ptr<SyncRunner> runner_;
};

// A conflict copy names this computer as the account knows it, in the
// language of the program.
std::function<std::string(std::int64_t)> conflictLabelOf(std::shared_ptr<DeviceInfo> device) {
  if (!device) device = std::make_shared<SystemDeviceInfo>();
  return ConflictLabel::function(VellumoCoreLocalizations::load(LocalizationScope::localeAt(qApp)),
                                 ClientIdentity::current(*device).name);
}

// The open editors read and save through the workspace they were opened
// over, without a lookup per call; each call holds what it uses until it
// ends. Once that workspace is gone (a swap replaced it), a read or a save
// fails with DatabaseClosedError: it never reaches another file.
QCoro::Task<std::vector<Block>> registryBlocksOf(std::shared_ptr<AppDatabase> database, std::string pageUid) {
  PageReader reader(*database);
  auto read = reader.blocksOf(std::move(pageUid));
  std::vector<Block> blocks = co_await std::move(read);
  co_return blocks;
}

QCoro::Task<std::vector<LinkedPageTitle>> registryLinkedPages(std::shared_ptr<AppDatabase> database,
                                                         std::vector<std::string> uids) {
  PageReader reader(*database);
  auto read = reader.pages(std::move(uids));
  const std::vector<Page> pages = co_await std::move(read);
  std::vector<LinkedPageTitle> linked;
  linked.reserve(pages.size());
  for (const Page& page : pages) linked.push_back({page.uid, page.title, page.trashedAt.has_value(), page.icon});
  co_return linked;
}

QCoro::Task<void> registrySaveBlocks(std::shared_ptr<SaveBlocks> save, BlockChanges changes) {
  auto saving = save->call(std::move(changes));
  co_await std::move(saving);
}

// One page's inspector state holder; the page editors are optional: the
// controller counts an open page's unsaved blocks only when they are there.
std::shared_ptr<InspectorController> inspectorControllerOver(L& services, std::string pageUid) {
  auto sources = InspectorSources::over(services.get<AppDatabase>(), services.get<ComputePageStats>(),
                                        services.get<LoadBacklinks>());
  return std::make_shared<InspectorController>(std::move(pageUid), std::move(sources), services.get<OpenEditorCache>());
}

std::shared_ptr<Workspace> alive(const std::weak_ptr<Workspace>& workspace) {
  std::shared_ptr<Workspace> held = workspace.lock();
  if (!held) throw DatabaseClosedError();
  return held;
}

std::shared_ptr<ReadingPositions> readingPositionsOver(const std::shared_ptr<Workspace>& workspace,
                                                       std::shared_ptr<const Clock> clock) {
  std::shared_ptr<AppDatabase> database = workspace->share(workspace->database());
  auto meta = holding(std::make_unique<MetaStore>(*database), database);
  return holding(std::make_unique<ReadingPositions>(*meta, *clock), meta, clock);
}

std::shared_ptr<OpenEditorCache> openEditorCacheOver(const std::shared_ptr<Workspace>& current,
                                                     std::shared_ptr<const Clock> clock, TimerSource& timers) {
  OpenEditorCache::Services parts;
  const std::weak_ptr<Workspace> workspace = current;
  parts.blocksOf = [workspace](std::string pageUid) {
    const std::shared_ptr<Workspace> held = alive(workspace);
    return registryBlocksOf(held->share(held->database()), std::move(pageUid));
  };
  parts.pagesByUids = [workspace](std::vector<std::string> uids) {
    const std::shared_ptr<Workspace> held = alive(workspace);
    return registryLinkedPages(held->share(held->database()), std::move(uids));
  };
  parts.save = [workspace](BlockChanges changes) {
    const std::shared_ptr<Workspace> held = alive(workspace);
    return registrySaveBlocks(held->share(held->saveBlocks()), std::move(changes));
  };
  parts.readingPositions = [workspace, clock] { return readingPositionsOver(alive(workspace), clock); };
  const Clock& borrowed = *clock;
  return holding(std::make_unique<OpenEditorCache>(std::move(parts), borrowed, timers), clock);
}

// One page's view state holder: it renames and updates through operations
// of its own and reads and watches the registered database.
std::shared_ptr<PageViewController> pageViewControllerOver(L& services, std::string pageUid) {
  auto database = services.get<AppDatabase>();
  auto rename = services.get<RenamePage>();
  auto updater = services.get<PageUpdater>();
  auto visits = services.get<RecordPageVisit>();
  auto reader = std::make_shared<PageReader>(*database);
  auto controller = std::make_unique<PageViewController>(std::move(pageUid), *rename, *reader, *database);
  controller->setUpdater(*updater);
  controller->setVisits(*visits);
  return holding(std::move(controller), rename, updater, reader, visits, database);
}

// The services outside the workspace that hold a part of it, let go after
// a swap so that their next lookup builds them over the new one: the open
// editors.
void followWorkspace(DatabaseBoundServices& bound) {
  bound.addDependent([](L& l) -> QCoro::Task<void> {
    l.resetLazySingleton<OpenEditorCache>();
    co_return;
  });
}

// The page actions over fresh store operations; a container without a
// notice sink (a test's) has no action host and so no page actions.
void registerPageActions(L& services) {
  services.registerLazySingleton<ActionHost>(
      [](L& l) { return holding(std::make_unique<ActionHost>(*l.get<NoticeSink>()), l.get<NoticeSink>()); });
  services.registerFactory<PageActions>([](L& l) {
    struct Parts {
      std::shared_ptr<CreatePage> createPage;
      std::shared_ptr<CreateCollectionPage> createCollection;
      std::shared_ptr<ArchivePages> archive;
      std::shared_ptr<PageTrash> trash;
      std::shared_ptr<SetPinned> pin;
      std::shared_ptr<SetFullWidth> fullWidth;
      std::shared_ptr<DuplicatePage> duplicator;
      std::shared_ptr<PlacePages> place;
      std::shared_ptr<ReorderPinnedPages> reorderPinned;
      std::shared_ptr<AppDatabase> database;
      std::shared_ptr<EntryFromTemplate> templates;
      std::shared_ptr<ActionHost> host;
      std::shared_ptr<MovePage> move;
      std::unique_ptr<PageReader> reader;
      std::unique_ptr<HostPageNotices> notices;
      std::unique_ptr<SystemTextClipboard> clipboard = std::make_unique<SystemTextClipboard>();
    };
    auto parts = std::make_shared<Parts>(Parts{l.get<CreatePage>(), l.get<CreateCollectionPage>(),
                                               l.get<ArchivePages>(), l.get<PageTrash>(), l.get<SetPinned>(),
                                               l.get<SetFullWidth>(), l.get<DuplicatePage>(), l.get<PlacePages>(),
                                               l.get<ReorderPinnedPages>(), l.get<AppDatabase>(),
                                               l.get<EntryFromTemplate>(), l.get<ActionHost>(), l.get<MovePage>()});
    parts->reader = std::make_unique<PageReader>(*parts->database);
    parts->notices = std::make_unique<HostPageNotices>(*parts->host);
    PageActionServices used{*parts->createPage, *parts->createCollection, *parts->archive, *parts->trash,
                            *parts->pin,        *parts->fullWidth,        *parts->duplicator, *parts->place,
                            *parts->reorderPinned, *parts->reader,        *parts->templates, *parts->host,
                            *parts->notices,    *parts->clipboard,        parts->move.get()};
    return holding(std::make_unique<PageActions>(used, pageActionTextsFor(nullptr)), parts);
  });
}

// One collection screen's state holder, reading through the store and
// writing through the collection and page operations it holds.
std::shared_ptr<CollectionViewController> collectionViewControllerOver(L& services, std::string collectionUid,
                                                                       TimerSource& timers) {
  auto database = services.get<AppDatabase>();
  auto queries = services.get<EntryQueryService>();
  auto reads = std::make_shared<StoreCollectionViewReads>(*database, *queries);
  auto add = services.get<AddCollectionEntry>();
  auto create = services.get<CreateCollectionEntry>();
  auto update = services.get<UpdateCellValue>();
  auto move = services.get<MovePage>();
  auto rename = services.get<RenamePage>();
  auto views = services.get<ViewService>();
  auto defaults = services.get<CollectionDefaultTemplate>();
  CollectionViewWrites writes{*add, *create, *update, *move, *rename, *views, *defaults};
  return holding(std::make_unique<CollectionViewController>(std::move(collectionUid), *reads, writes, timers), database,
                 queries, reads, add, create, update, move, rename, views, defaults);
}

// A state holder of the property dialogs for one uid, reading through
// store reads of its own and writing through `Writes`.
template <typename Holder, typename Writes>
void registerPropertyHolder(L& services) {
  services.registerFactoryParam<Holder, std::string, std::monostate>([](L& l, std::string uid, std::monostate) {
    auto database = l.get<AppDatabase>();
    auto writes = l.get<Writes>();
    auto reads = std::make_shared<StorePropertyReads>(*database);
    return holding(std::make_unique<Holder>(std::move(uid), *reads, *writes), database, writes, reads);
  });
}

void registerMovePageController(L& services) {
  services.registerFactory<MovePageController>([](L& l) {
    auto database = l.get<AppDatabase>();
    auto destinations = holding(std::make_unique<MoveDestinations>(*database), database);
    std::shared_ptr<SearchPages> search = l.get<SearchPages>();
    auto prefs = l.get<PreferenceStore>();
    MoveSearch find = [search](QString text, SearchFilters filters) { return search->call(std::move(text), filters); };
    return holding(std::make_unique<MovePageController>(*destinations, *prefs, std::move(find)), destinations, prefs);
  });
}

// The data module, over the open editors `editors` reaches (empty: none).
void registerData(L& services, const ServiceRegistry::Platform& platform,
                  const AccountRegistration::OpenEditorsOf& editors);

}  // namespace

void ServiceRegistry::registerModuleUi(L& services, const Platform& platform) {
  auto folders = platform.folders;
  Clock* clock = platform.clock;
  TimerSource* timers = platform.timers;
  ChannelMessenger* messenger = platform.messenger;
  DeepLinkSource* links = platform.links;

  // 3 OpenedFilesChannel (L)
  services.registerLazySingleton<OpenedFilesChannel>(
      [messenger](L&) { return std::make_shared<OpenedFilesChannel>(messenger->channel("vellumo/files")); });
  // 7 NoticeCenter (L): the desktop toasts the program hands over, reached as
  // the notice sink; a container filled without them drops every notice.
  services.registerLazySingleton<NoticeSink>([make = platform.notices](L&) -> std::shared_ptr<NoticeSink> {
    if (make) return make();
    return std::make_shared<DroppedNotices>();
  });
  // 8 TelemetryOption (L)
  services.registerLazySingleton<TelemetryOption>([](L&) { return std::make_shared<TelemetryOption>(); });
  // 9 PageViewController (F page uid)
  services.registerFactoryParam<PageViewController, std::string, std::monostate>(
      [](L& l, std::string pageUid, std::monostate) { return pageViewControllerOver(l, std::move(pageUid)); });
  // 15 AppInfo (F): opens addresses in other applications.
  services.registerFactory<ExternalLinks>([](L&) { return std::make_shared<DesktopExternalLinks>(); });
  // 16 ServiceLocatorHandle (L)
  services.registerLazySingleton<ServiceLocatorHandle>([](L& l) { return std::make_shared<ServiceLocatorHandle>(l); });
  // 17 GraphController (F page uid, none for the whole map)
  registerGraphController(services);
  // 21 IncomingLinksService (L)
  services.registerLazySingleton<IncomingLinksService>([links](L& l) {
    auto files = l.get<OpenedFilesChannel>();
    return holding(std::make_unique<IncomingLinksService>(*links, *files), files);
  });
  // 23 NewPropertyController (F collection uid), with the properties
  // panel's PropertiesController (F collection uid).
  registerPropertyHolder<NewPropertyController, EditCollectionSchema>(services);
  registerPropertyHolder<PropertiesController, CollectionService>(services);
  // 24 SidebarController (F)
  factoryOver<SidebarTreeController, AppDatabase, PreferenceStore>(services);
  // 25 CollectionViewController (F collection uid): its timers are the
  // platform's.
  services.registerFactoryParam<CollectionViewController, std::string, std::monostate>(
      [timers](L& l, std::string uid, std::monostate) { return collectionViewControllerOver(l, std::move(uid), *timers); });
  // 26 NewCollectionController (F): blank collections and starters.
  factoryOver<NewCollectionController, CreateCollectionPage, CollectionStarters>(services);
  // 27 PropertyController (F property uid)
  registerPropertyHolder<PropertyController, CollectionService>(services);
  // 28 PageActions (F): the notices go through the action host over the
  // notice sink; the window's root sets the hooks and its language's texts.
  registerPageActions(services);
  // 29 AppLockIdleTimer (L, dispose)
  services.registerLazySingleton<AppLockIdleTimer>([timers](L&) { return std::make_shared<AppLockIdleTimer>(*timers); });
  // The settings state the window is dressed from, shared with every screen
  // that shows or edits the settings, and the colour lists over it.
  services.registerLazySingleton<WindowSettingsState>(
      [](L& l) { return std::make_shared<WindowSettingsState>(WindowSettingsState{l.get<AppSettingsModel>()}); });
  services.registerLazySingleton<ColorSettings>(
      [](L& l) { return std::make_shared<ColorSettings>(l.get<WindowSettingsState>()->model); });
  // 33 TelemetryNoticeModel (L)
  lazyOver<TelemetryNoticeModel, Telemetry, PreferenceStore>(services);
  // 34 TrashController (F), 35 ArchiveController (F): the trash and archive
  // lists, each watching its query for as long as it lives.
  factoryOver<TrashListHolder, AppDatabase>(services);
  factoryOver<ArchiveListHolder, AppDatabase>(services);
  // 36 MovePageController (F): its title search runs over a search
  // repository of its own.
  registerMovePageController(services);
  // 37 OpenEditorCache (L): the workspace hands it the reader of the
  // current editor settings (setEditorSettings); until then the defaults.
  services.registerLazySingleton<OpenEditorCache>([timers](L& l) {
    return openEditorCacheOver(l.get<CurrentWorkspace>()->get(), l.get<Clock>(), *timers);
  });
  // 40 WindowPrefsStore (F)
  factoryOver<WindowPrefsStore, PreferenceStore>(services);
  // 42 CrashReportOptions (L)
  services.registerLazySingleton<CrashReportOptions>([folders, clock, timers](L&) {
    return std::make_shared<CrashReportOptions>(folders,
                                                std::make_shared<crash_report::LocalCrashReportClient>(*clock, *timers));
  });
  // 44 CrashReporter (L)
  services.registerLazySingleton<CrashReporter>(
      [](L& l) { return std::make_shared<CrashReporter>(l.get<CrashReportOptions>()); });
  // 46 AppLockLifecycle (L, dispose): the lock's trips to the background and
  // its idle timer; the timer stops with it.
  services.registerLazySingleton<AppLockActivity>([](L& l) {
    auto lock = l.get<AppLockController>();
    auto idle = l.get<AppLockIdleTimer>();
    auto heldClock = l.get<Clock>();
    return holding(std::make_unique<AppLockActivity>(*lock, *idle, *heldClock), lock, idle, heldClock);
  });
  services.registerLazySingleton<AppLockLifecycle>(
      [](L& l) { return std::static_pointer_cast<AppLockLifecycle>(l.get<AppLockActivity>()); });
  // 47 TabsController (F): over its own preference keys and the store's page
  // records.
  services.registerFactory<TabsController>([](L& l) {
    auto prefs = l.get<PreferenceStore>();
    auto database = l.get<AppDatabase>();
    auto tabsPrefs = holding(std::make_unique<TabsPrefs>(*prefs), prefs);
    auto records = holding(std::make_unique<StorePageRecords>(*database), database);
    return holding(std::make_unique<TabsController>(*tabsPrefs, *records), tabsPrefs, records);
  });
  // 48 InspectorController (F page uid): the page editors are optional; the
  // controller counts an open page's unsaved blocks only when they are there.
  services.registerFactoryParam<InspectorController, std::string, std::monostate>(
      [](L& l, std::string uid, std::monostate) { return inspectorControllerOver(l, std::move(uid)); });
  // 49 CrashReportSetup (L)
  services.registerLazySingleton<CrashReportSetup>([](L& l) {
    auto heldClock = l.get<Clock>();
    return holding(
        std::make_unique<CrashReportSetup>(l.get<CrashReportOptions>(), l.get<InstallIdStore>(), *heldClock),
        heldClock);
  });

  // The workspace and the sign-out reach the open editors registered above.
  registerData(services, platform, [](L& l) { return l.get<OpenEditorCache>(); });
}

void ServiceRegistry::registerModuleData(L& services, const Platform& platform) {
  registerData(services, platform, {});
}

namespace {

void registerData(L& services, const ServiceRegistry::Platform& platform,
                  const AccountRegistration::OpenEditorsOf& editors) {
  auto folders = platform.folders;
  auto platformPreferences = platform.preferences;
  Clock* clock = platform.clock;
  TimerSource* timers = platform.timers;
  const SystemLanguages system = platform.system;
  // Every PreferenceStore handed out reaches the one cache of the process.
  auto sharedPreferences = std::make_shared<std::shared_ptr<SettingsPrefs>>();

  // The workspace: the open database and the services bound to it, built on
  // first use over the application's own file. Every registration below
  // that names one of its parts hands out the part of the current workspace.
  services.registerLazySingleton<CurrentWorkspace>([folders, timers, device = platform.device, editors](L& l) {
    Workspace::Platform parts{folders, l.get<Clock>(), l.get<SecureStorage>(), l.get<AttachmentLocations>()};
    parts.account = l.get<AccountServices>();
    parts.timers = timers;
    parts.preferences = l.get<PreferenceStore>();
    parts.settings = l.get<SettingsStore>();
    parts.arrivals = l.get<AttachmentArrivals>();
    parts.conflictLabel = conflictLabelOf(device);
    L* container = &l;
    parts.editors = [container, editors]() -> std::shared_ptr<OpenEditorCache> {
      return editors ? editors(*container) : nullptr;
    };
    // The trace keeps its telemetry until it goes.
    parts.startSyncTrace = [container]() -> std::shared_ptr<PerfSpan> {
      std::shared_ptr<Telemetry> telemetry = container->get<Telemetry>();
      std::shared_ptr<PerfSpan> span = telemetry->startTrace(PerfTrace::syncCycle);
      PerfSpan* raw = span.get();
      return std::shared_ptr<PerfSpan>(raw, [span = std::move(span), telemetry = std::move(telemetry)](PerfSpan*) mutable {
        span.reset();
        telemetry.reset();
      });
    };
    return std::make_shared<CurrentWorkspace>(
        [parts] { return std::make_shared<Workspace>(AppDatabase::connect(*parts.folders), parts); });
  });
  // 1 AppDatabase: the current workspace's.
  fromWorkspace(services, &Workspace::database);
  // 2 BlockClipboard: the blocks of the last copy, for every page of the
  // workspace.
  fromWorkspace(services, &Workspace::blockClipboard);
  // 5 SecureSessionStore's secure storage (L), also for the device id. A
  // missing Secret Service costs one short wait per run.
  services.registerLazySingleton<SecureStorage>([folders, timers, makeKeychain = platform.keychain](L&) {
    auto keychain = makeKeychain ? makeKeychain() : makeSecretServiceKeychain("vellumo");
    return std::make_shared<SecureStorage>(std::move(keychain), folders->supportFolder(), *timers);
  });
  // 7 AppFolders (L)
  services.registerLazySingleton<AppFolders>([folders](L&) { return folders; });
  // 8 SystemChannel (L)
  services.registerLazySingleton<SystemChannel>(
      [](L& l) { return std::make_shared<LinuxSystemChannel>(l.get<AppFolders>()); });
  // 10 Clock (L)
  services.registerLazySingleton<Clock>([clock](L&) { return unowned(clock); });
  // 11 UnitOfWork: the workspace's one; it holds no state of its own.
  fromWorkspace(services, &Workspace::unitOfWork);
  // 12 PreferenceStore (F)
  services.registerFactory<PreferenceStore>([platformPreferences, sharedPreferences](L&) {
    if (!*sharedPreferences) *sharedPreferences = std::make_shared<SettingsPrefs>(platformPreferences);
    return std::shared_ptr<PreferenceStore>(*sharedPreferences);
  });
  // 13 InstallIdStore (L): the device-id folder is asked once, then remembered.
  services.registerLazySingleton<InstallIdStore>([](L& l) {
    auto folder = std::make_shared<DeviceIdFolder>(l.get<SystemChannel>(), l.get<AppFolders>());
    return std::make_shared<InstallIdStore>([folder] { return folder->cachedDeviceIdDirectory(); });
  });
  // 14 AttachmentDownloads (L): the download step; a file that is not here
  // comes from the account's blob storage through the workspace's sync.
  fromWorkspace(services, &Workspace::attachmentDownloads);
  // 15 AttachmentFolders (L): the stored files' and thumbnails' paths.
  lazyOver<AttachmentLocations, AppFolders>(services);
  // 16 AttachmentFiles: its sweep reads which files the attachment rows
  // still name, so it is the workspace's.
  fromWorkspace(services, &Workspace::attachmentFiles);
  // 17 SettingsStore (L)
  lazyOver<SettingsStore, PreferenceStore>(services);
  // 18 GraphLayoutService (L)
  registerGraphLayout(services);
  // 19 SyncLocalStore
  fromWorkspace(services, &Workspace::syncLocalStore);
  // 21 LockAuthenticator (F): this system offers no prompt the lock can use.
  services.registerFactory<LockAuthenticator>([](L&) { return std::make_shared<NoLockAuthenticator>(); });
  // 22 DatabaseBoundServices (L): replaces the workspace whole.
  services.registerLazySingleton<DatabaseBoundServices>([](L& l) {
    auto bound = std::make_shared<DatabaseBoundServices>(l, l.get<CurrentWorkspace>());
    followWorkspace(*bound);
    return bound;
  });
  // 28 AccountSession (L): with the account's other objects, of which the
  // service client (4), the session store (5) and the photo cache (6) are
  // parts; the sign-out and the watch over this computer's synced data.
  AccountRegistration::registerServices(services, {folders, platform.device, timers, editors});
  // 30 AppPreferences (F)
  factoryOver<AppPreferences, PreferenceStore>(services);
  // 31 AppSettingsModel (F)
  factoryOver<AppSettingsModel, AppPreferences, Clock, SettingsStore>(services);
  // 33 Telemetry (L)
  services.registerLazySingleton<Telemetry>([system](L& l) {
    auto preferences = l.get<AppPreferences>();
    auto heldClock = l.get<Clock>();
    Telemetry::Collaborators collaborators{l.get<PreferenceStore>(),
                                           l.get<CrashReportSetup>(),
                                           l.get<CrashReporter>(),
                                           l.get<TelemetryOption>(),
                                           l.get<InstallIdStore>(),
                                           holding(std::make_unique<PreferenceDiagnosticsSettings>(*preferences, system),
                                                   preferences)};
    return holding(std::make_unique<Telemetry>(std::move(collaborators), *heldClock), heldClock);
  });
  // 37 SyncEngine: its clock stamps every local write; nothing is sent
  // until an account pushes the outbox.
  fromWorkspace(services, &Workspace::syncEngine);
  // 38 WorkspaceSwap (L): which operation replaces the live database now,
  // and the generation the app root follows.
  services.registerLazySingleton<WorkspaceSwap>([](L&) { return std::make_shared<WorkspaceSwap>(); });
  // 39 AppLockController (L)
  lazyOver<AppLockController, Clock, LockAuthenticator, PreferenceStore>(services);
  // The backup reminder's preferences, for the reminder, the backup command
  // and the data page.
  lazyOver<BackupReminderStore, PreferenceStore, Clock>(services);
  // 41 SyncChangeSink: the engine's sink.
  fromWorkspace(services, &Workspace::changeSink);
  // 42 StoreContext
  fromWorkspace(services, &Workspace::storeContext);
  // 43 HlcSource
  fromWorkspace(services, &Workspace::stamps);
  // 44 AttachmentBlobSync: the availability of attachment files, with the
  // arrivals counter the image and file blocks listen to.
  fromWorkspace(services, &Workspace::attachmentAvailability);
  services.registerLazySingleton<AttachmentArrivals>([](L&) { return std::make_shared<AttachmentArrivals>(); });
  // 45 DatabaseOpener (F): it opens the StoreContext's database, taken
  // directly so the opening does not depend on sync being in the build.
  factoryOver<DatabaseOpener, AppDatabase, AppFolders, Clock>(services);
  // 46 AttachmentRepository: it copies files in through the workspace's
  // file store over the folders and the sweep's holds. The attachment rows
  // store (AttachmentStore) is a plain view of the StoreContext, built for
  // each service that needs it.
  fromWorkspace(services, &Workspace::attachments);
  // 48 ReadingPositions (F): over the meta table of the current database.
  services.registerFactory<ReadingPositions>(
      [](L& l) { return readingPositionsOver(l.get<CurrentWorkspace>()->get(), l.get<Clock>()); });
  // 49 LinkQueries: stateless; its queries take the caller's session.
  fromWorkspace(services, &Workspace::linkQueries);
  // 51 SearchIndexWriter: stateless, like LinkQueries.
  fromWorkspace(services, &Workspace::searchIndexWriter);
  // 54 DownloadAttachment (F), with the thumbnails it makes for pictures.
  factoryOver<AttachmentThumbnails, AttachmentLocations>(services);
  factoryOver<DownloadAttachment, AppDatabase, AttachmentLocations, AttachmentAvailability, AttachmentThumbnails>(
      services);
  // 55 SearchRepository: the workspace's search chain starts here.
  fromWorkspace(services, &Workspace::searchRepository);
  // 57 AccountSyncController's wake: the lifecycle listener wakes sync
  // through SyncWake, a factory over the current workspace's runner, so a
  // lookup after a workspace swap reaches the new one.
  services.registerFactory<SyncWake>([](L& l) { return std::make_shared<RunnerWake>(l.get<SyncRunner>()); });
  // The sync runner of the current workspace: its cycles, status, sign-out
  // and account switch.
  fromWorkspace(services, &Workspace::syncRunner);
  // 58 LoadBacklinks (F)
  factoryOver<LoadBacklinks, AppDatabase>(services);
  // 59 ComputePageStats (F): it counts the linking pages itself.
  factoryOver<ComputePageStats, AppDatabase>(services);
  // 60 CollectionRepository: its times come from the StoreContext's clock.
  fromWorkspace(services, &Workspace::collections);
  // 61 PageRepository: the titles' search index is written through the
  // stateless SearchIndexWriter, which it does not need to hold.
  fromWorkspace(services, &Workspace::pages);
  // 63 SaveBlocks: the workspace's one, which the open editors save through.
  fromWorkspace(services, &Workspace::saveBlocks);
  // 64 SearchPages
  fromWorkspace(services, &Workspace::searchPages);
  // The palette's source over them.
  fromWorkspace(services, &Workspace::searchSource);
  // 65 SetPageCover (F): the row and the page's new cover go through a
  // PageCoverWrite of its own, which also writes the colour covers.
  factoryOver<PageCoverWrite, PageRepository, StoreContext, UnitOfWork>(services);
  factoryOver<SetPageCover, AttachmentRepository, PageCoverWrite>(services);
  // 66 RemoveAttachments (F): the orphan rows through the StoreContext, the
  // files through AttachmentFiles.
  factoryOver<RemoveAttachments, StoreContext, UnitOfWork, AttachmentFiles>(services);
  // 68 EntryQueryService (F)
  factoryOver<EntryQueryService, AppDatabase, PageRepository, CollectionRepository>(services);
  // 70 CollectionService (F): EditCollectionSchema, the service's schema
  // edits (adding, deleting and restoring properties); its other operations
  // come with the collections feature.
  factoryOver<EditCollectionSchema, CollectionRepository, UnitOfWork>(services);
  // The schema service itself: names, options, type changes, hiding and
  // legacy values, reading through the database outside its writes.
  factoryOver<CollectionService, AppDatabase, CollectionRepository, UnitOfWork>(services);
  // 71 GraphSourceService (F), with the visited pages the whole map centres on
  registerGraphSources(services);
  // 73 CreateCollectionPage (F): the first view through the collection
  // repository.
  services.registerFactory<CreateCollectionPage>([](L& l) {
    auto pages = l.get<PageRepository>();
    auto unitOfWork = l.get<UnitOfWork>();
    auto collections = l.get<CollectionRepository>();
    return holding(std::make_unique<CreateCollectionPage>(*pages, *unitOfWork, *collections), pages, unitOfWork,
                   collections);
  });
  // The collection starters, written through the page, collection and
  // block stores; their lookup of a tasks collection reads the database.
  factoryOver<CollectionStarters, AppDatabase, PageRepository, CollectionRepository, SaveBlocks, UnitOfWork>(services);
  // 74 UpdateCellValue (F)
  factoryOver<UpdateCellValue, CollectionRepository, UnitOfWork>(services);
  // The default template of a collection's new entries.
  factoryOver<CollectionDefaultTemplate, PageRepository, UnitOfWork>(services);
  // 81 CreateGuidePage (F): the guide's blocks go through SaveBlocks.
  factoryOver<CreateGuidePage, PageRepository, SaveBlocks, UnitOfWork>(services);
  // 82 AttachmentImporter (F): the row and the block go through an
  // AttachmentBlockWrite of its own.
  factoryOver<AttachmentBlockWrite, StoreContext, UnitOfWork, HlcSource>(services);
  factoryOver<AttachmentImporter, AttachmentRepository, AttachmentBlockWrite, Clock>(services);
  // 83 PropertyOptionActions (F): its times come from the repository.
  factoryOver<PropertyOptionActions, CollectionRepository, UnitOfWork>(services);
  // 84 ViewService (F)
  factoryOver<ViewService, CollectionRepository, UnitOfWork>(services);
  // 85 PurgeDeletedSchema (F): it reads the cutoff from the StoreContext's
  // clock and removes the rows through it.
  factoryOver<PurgeDeletedSchema, StoreContext, UnitOfWork>(services);
  // 86 CreateCollectionEntry (F), 87 CreatePage (F), 88 RenamePage (F)
  pageOperations<CreateCollectionEntry, CreatePage, RenamePage>(services);
  // 89 PageUpdater (F)
  pageOperations<PageUpdater>(services);
  // 90 SetFullWidth (F), 91 MovePage (F), 92 SetPinned (F), 93
  // ReorderPinnedPages (F), 94 PlacePages (F)
  pageOperations<SetFullWidth, MovePage, SetPinned, ReorderPinnedPages, PlacePages>(services);
  // 96 ArchivePages (F), 97 PageTrash (F): their times come from the page
  // repository's clock.
  pageOperations<ArchivePages, PageTrash>(services);
  // 98 PurgeTrash (F): the purged collections' schema goes through the
  // SchemaPurgeStore, the files nothing names any more through
  // AttachmentFiles' sweep.
  services.registerFactory<PurgeTrash>([](L& l) {
    auto pages = l.get<PageRepository>();
    auto context = l.get<StoreContext>();
    auto unitOfWork = l.get<UnitOfWork>();
    auto heldClock = l.get<Clock>();
    auto files = l.get<AttachmentFiles>();
    auto attachments = std::make_shared<AttachmentStore>(*context);
    auto schemas = std::make_shared<SchemaPurgeStore>(*context);
    return holding(
        std::make_unique<PurgeTrash>(*pages, *context, *attachments, *unitOfWork, *heldClock, *schemas, files), pages,
        context, unitOfWork, heldClock, attachments, schemas);
  });
  // 100 PageAncestors (F), 101 SidebarQueries (F): stateless; they read on
  // the caller's session or watch the caller's database.
  factoryOver<PageAncestors>(services);
  factoryOver<SidebarQueries>(services);
  // 103 RecordPageVisit (F): the visit time comes from the page
  // repository's clock.
  pageOperations<RecordPageVisit>(services);
  // 105 DuplicatePage (F), with the PageDuplicator the template operations
  // see of it: the copy saves its blocks through a SaveBlocks of its own
  // over the same context, unit of work and stamps.
  factoryOver<DuplicatePage, StoreContext, PageRepository, CollectionRepository, UnitOfWork, HlcSource>(services);
  services.registerFactory<PageDuplicator>(
      [](L& l) -> std::shared_ptr<PageDuplicator> { return l.get<DuplicatePage>(); });
  // 108 DatabaseMaintenance (F): the expired trash goes through PurgeTrash;
  // the quick check's cap is timed by the platform's timers.
  services.registerFactory<DatabaseMaintenance>([timers](L& l) {
    auto context = l.get<StoreContext>();
    auto purgeTrash = l.get<PurgeTrash>();
    auto purgeSchema = l.get<PurgeDeletedSchema>();
    auto removeAttachments = l.get<RemoveAttachments>();
    return holding(
        std::make_unique<DatabaseMaintenance>(*context, *purgeTrash, *purgeSchema, *removeAttachments, *timers),
        context, purgeTrash, purgeSchema, removeAttachments);
  });
  // 109 CollectionStarters: with the collection page above. 110
  // PageSuggestions: the "[[" menu's, at the end of the workspace's search
  // chain.
  fromWorkspace(services, &Workspace::pageSuggestions);
  // 111 PagePreviewText (F): it reads the page, its ancestors, blocks and
  // links itself.
  factoryOver<PagePreviewText, AppDatabase>(services);
  // 112 EntryFromTemplate (F): the copy is made by the PageDuplicator.
  factoryOver<EntryFromTemplate, PageRepository, UnitOfWork, PageDuplicator>(services);
  // 113 AddCollectionEntry (F)
  factoryOver<AddCollectionEntry, CreateCollectionEntry, EntryFromTemplate, UnitOfWork>(services);
}

}  // namespace
}  // namespace vellumo
