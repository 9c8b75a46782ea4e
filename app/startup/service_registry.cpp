#include "startup/service_registry.h"

#include <tuple>
#include <utility>

#include "diagnostics/app_folders.h"
#include "diagnostics/crash_report_options.h"
#include "diagnostics/crash_report_setup.h"
#include "diagnostics/crash_reporter.h"
#include "diagnostics/device_id_folder.h"
#include "diagnostics/install_id_store.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_option.h"
#include "platform/clock.h"
#include "platform/crash_report/local_crash_report_client.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/service_locator.h"
#include "platform/system_channel.h"
#include "platform/timer_source.h"
#include "search/search_index_writer.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/preference_diagnostics_settings.h"
#include "settings/settings_prefs.h"
#include "shell/opened_files_channel.h"
#include "shell/window_prefs_store.h"
#include "startup/database_bound_services.h"
#include "startup/incoming_links.h"
#include "store/app_database.h"
#include "store/database_opener.h"
#include "store/link_queries.h"
#include "store/save_blocks.h"
#include "store/store_context.h"
#include "store/sync_change_sink.h"
#include "store/sync_local_store.h"
#include "store/unit_of_work.h"

namespace vellumo {
namespace {

using L = ServiceLocator;

// Most services borrow their collaborators. The instance handed out owns
// them: they are released right after it is deleted, whoever drops it last.
template <typename T, typename... Owners>
std::shared_ptr<T> holding(std::unique_ptr<T> object, std::shared_ptr<Owners>... owners) {
  return std::shared_ptr<T>(object.release(), [keep = std::make_tuple(std::move(owners)...)](T* done) mutable {
    delete done;
    keep = {};
  });
}

// A service the platform owns for the whole process.
template <typename T>
std::shared_ptr<T> unowned(T* object) {
  return std::shared_ptr<T>(std::shared_ptr<void>(), object);
}

std::shared_ptr<StoreContext> storeContextOver(L& services, std::shared_ptr<AppDatabase> database) {
  auto sink = services.get<SyncChangeSink>();
  auto clock = services.get<Clock>();
  return holding(std::make_unique<StoreContext>(*database, *sink, *clock), database, sink, clock);
}

// The eager singleton is built only over what is registered: without a sync
// change sink there is no StoreContext, and nothing that needs one resolves.
void registerStoreContext(L& services, const std::shared_ptr<AppDatabase>* database = nullptr) {
  if (!services.isRegistered<AppDatabase>() || !services.isRegistered<SyncChangeSink>() ||
      !services.isRegistered<Clock>()) {
    return;
  }
  services.registerSingleton<StoreContext>(
      storeContextOver(services, database ? *database : services.get<AppDatabase>()));
}

// The database-bound services of this build, by their names in the reset list.
void bindDatabaseBound(DatabaseBoundServices& bound) {
  bound.bind<SearchIndexWriter>("SearchIndexWriter");
  bound.bind<LinkQueries>("LinkQueries");
  bound.bind<HlcSource>("HlcSource");
  bound.bind<SyncLocalStore>("SyncLocalStore");
  bound.setStoreContextBuilder(
      [](L& services, const std::shared_ptr<AppDatabase>& database) { registerStoreContext(services, &database); });
}

}  // namespace

void ServiceRegistry::registerModuleUi(L& services, const Platform& platform) {
  auto folders = platform.folders;
  Clock* clock = platform.clock;
  TimerSource* timers = platform.timers;
  ChannelMessenger* messenger = platform.messenger;
  DeepLinkSource* links = platform.links;

  // 1 ClientIdentity (L), 2 LinkPluginHolder (L): not in this build; the
  // deep-link plugin's shared instance comes with the platform.
  // 3 OpenedFilesChannel (L)
  services.registerLazySingleton<OpenedFilesChannel>(
      [messenger](L&) { return std::make_shared<OpenedFilesChannel>(messenger->channel("vellumo/files")); });
  // 4 AccountActions (L), 5 ShortcutCatalog (L), 6 WindowController (L),
  // 7 NoticeCenter (L): not in this build.
  // 8 TelemetryOption (L)
  services.registerLazySingleton<TelemetryOption>([](L&) { return std::make_shared<TelemetryOption>(); });
  // 9 PageViewController (F page uid), 10 Pasteboard (L), 11 SignInProvider
  // "apple" (L), 12 SavePanel (F), 13 ImportPicker (F), 14 WindowCloseGuard
  // (L), 15 AppInfo (F), 16 ServiceLocatorHandle (L), 17 GraphController (F
  // page uid), 18 LockChangeHook (L), 19 FilePanels (F), 20
  // DataSectionController (L): not in this build.
  // 21 IncomingLinksService (L)
  services.registerLazySingleton<IncomingLinksService>([links](L& l) {
    auto files = l.get<OpenedFilesChannel>();
    return holding(std::make_unique<IncomingLinksService>(*links, *files), files);
  });
  // 22 SignInProvider "google" (L), 23 NewPropertyController (F collection
  // uid), 24 SidebarController (F), 25 CollectionViewController (F
  // collection uid), 26 NewCollectionController (F), 27 PropertyController
  // (F property uid), 28 PageActions (F), 29 AppLockIdleTimer (L, dispose),
  // 30 AppearanceModel (F), 31 EditorPrefsModel (F), 32 ToggleModel (F), 33
  // TelemetryNoticeModel (L), 34 TrashController (F), 35 ArchiveController
  // (F), 36 MovePageController (F), 37 OpenEditorCache (L), 38 SettingsModel
  // (F), 39 LayoutPrefs (F): not in this build.
  // 40 WindowPrefsStore (F)
  services.registerFactory<WindowPrefsStore>([](L& l) {
    auto prefs = l.get<PreferenceStore>();
    return holding(std::make_unique<WindowPrefsStore>(*prefs), prefs);
  });
  // 41 SearchController (F): not in this build.
  // 42 CrashReportOptions (L)
  services.registerLazySingleton<CrashReportOptions>([folders, clock, timers](L&) {
    return std::make_shared<CrashReportOptions>(folders,
                                                std::make_shared<crash_report::LocalCrashReportClient>(*clock, *timers));
  });
  // 43 PropertiesController (F collection uid): not in this build.
  // 44 CrashReporter (L)
  services.registerLazySingleton<CrashReporter>(
      [](L& l) { return std::make_shared<CrashReporter>(l.get<CrashReportOptions>()); });
  // 45 OpenEditorCacheHandle (F), 46 AppLockLifecycle (L, dispose), 47
  // TabsController (F), 48 InspectorController (F page uid): not in this
  // build.
  // 49 CrashReportSetup (L)
  services.registerLazySingleton<CrashReportSetup>([](L& l) {
    auto clock = l.get<Clock>();
    return holding(
        std::make_unique<CrashReportSetup>(l.get<CrashReportOptions>(), l.get<InstallIdStore>(), *clock), clock);
  });

  registerModuleData(services, platform);
}

void ServiceRegistry::registerModuleData(L& services, const Platform& platform) {
  auto folders = platform.folders;
  auto platformPreferences = platform.preferences;
  Clock* clock = platform.clock;
  const SystemLanguages system = platform.system;
  // Every PreferenceStore handed out reaches the one cache of the process.
  auto sharedPreferences = std::make_shared<std::shared_ptr<SettingsPrefs>>();

  // 1 AppDatabase (L)
  services.registerLazySingleton<AppDatabase>(
      [folders](L&) { return std::shared_ptr<AppDatabase>(AppDatabase::connect(*folders)); });
  // 2 BlockClipboard (L), 3 CryptoProvider (L), 4 AccountApiClient (L), 5
  // SecureSessionStore (L), 6 AccountPhotoCache (L): not in this build.
  // 7 AppFolders (L)
  services.registerLazySingleton<AppFolders>([folders](L&) { return folders; });
  // 8 SystemChannel (L)
  services.registerLazySingleton<SystemChannel>(
      [](L& l) { return std::make_shared<LinuxSystemChannel>(l.get<AppFolders>()); });
  // 9 DataChangeBus (L): not in this build.
  // 10 Clock (L)
  services.registerLazySingleton<Clock>([clock](L&) { return unowned(clock); });
  // 11 UnitOfWork (F)
  services.registerFactory<UnitOfWork>([](L& l) {
    auto database = l.get<AppDatabase>();
    return holding(std::make_unique<UnitOfWork>(*database), database);
  });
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
  // 14 AttachmentDownloads (L), 15 AttachmentFolders (L), 16 AttachmentFiles
  // (L), 17 SettingsStore (L), 18 GraphLayoutService (L): not in this build.
  // 19 SyncLocalStore (L)
  services.registerLazySingleton<SyncLocalStore>([](L& l) {
    auto database = l.get<AppDatabase>();
    auto clock = l.get<Clock>();
    return holding(std::make_unique<SyncLocalStore>(*database, *clock), database, clock);
  });
  // 20 PlainTextService (L), 21 LockAuthenticator (F): not in this build.
  // 22 DatabaseBoundServices (L)
  services.registerLazySingleton<DatabaseBoundServices>([folders](L& l) {
    auto bound = std::make_shared<DatabaseBoundServices>(
        l, [folders] { return std::shared_ptr<AppDatabase>(AppDatabase::connect(*folders)); });
    bindDatabaseBound(*bound);
    return bound;
  });
  // 23 AssetReader (F), 24 SettingsAccess (L), 25 BackupCipher (L), 26
  // PrepareRestore (F), 27 SafetyCopyService (F), 28 AccountSession (L), 29
  // LoadReleaseNotes (F): not in this build.
  // 30 AppPreferences (F)
  services.registerFactory<AppPreferences>([](L& l) {
    auto prefs = l.get<PreferenceStore>();
    return holding(std::make_unique<AppPreferences>(*prefs), prefs);
  });
  // 31 AppSettingsModel (F)
  services.registerFactory<AppSettingsModel>([](L& l) {
    auto preferences = l.get<AppPreferences>();
    auto clock = l.get<Clock>();
    return holding(std::make_unique<AppSettingsModel>(*preferences, *clock), preferences, clock);
  });
  // 32 PreferencesView (F): not in this build.
  // 33 Telemetry (L)
  services.registerLazySingleton<Telemetry>([system](L& l) {
    auto preferences = l.get<AppPreferences>();
    auto clock = l.get<Clock>();
    Telemetry::Collaborators collaborators{l.get<PreferenceStore>(),
                                           l.get<CrashReportSetup>(),
                                           l.get<CrashReporter>(),
                                           l.get<TelemetryOption>(),
                                           l.get<InstallIdStore>(),
                                           holding(std::make_unique<PreferenceDiagnosticsSettings>(*preferences, system),
                                                   preferences)};
    return holding(std::make_unique<Telemetry>(std::move(collaborators), *clock), clock);
  });
  // 34 SyncApi (L), 35 BlobClient (L), 36 SyncApplier (L), 37 SyncEngine (L),
  // 38 WorkspaceSwap (L), 39 AppLockController (L), 40 EraseAllData (F), 41
  // SyncChangeSink (L): not in this build.
  // 42 StoreContext (E)
  registerStoreContext(services);
  // 43 HlcSource (L)
  services.registerLazySingleton<HlcSource>([](L& l) {
    auto sink = l.get<SyncChangeSink>();
    return holding(std::make_unique<HlcSource>(*sink), sink);
  });
  // 44 AttachmentBlobSync (L): not in this build.
  // 45 DatabaseOpener (F): it opens the StoreContext's database, taken
  // directly so the opening does not depend on sync being in the build.
  services.registerFactory<DatabaseOpener>([](L& l) {
    auto database = l.get<AppDatabase>();
    auto folders = l.get<AppFolders>();
    auto clock = l.get<Clock>();
    return holding(std::make_unique<DatabaseOpener>(*database, *folders, *clock), database, folders, clock);
  });
  // 46 AttachmentRepository (L), 47 AttachmentQueries (F), 48
  // ReadingPositions (F): not in this build.
  // 49 LinkQueries (L): stateless; its queries take the caller's session.
  services.registerLazySingleton<LinkQueries>([](L&) { return std::make_shared<LinkQueries>(); });
  // 50 LinkIndexWriter (L): not in this build.
  // 51 SearchIndexWriter (L): stateless, like LinkQueries.
  services.registerLazySingleton<SearchIndexWriter>([](L&) { return std::make_shared<SearchIndexWriter>(); });
  // 52 ExportDataSource (F), 53 BackupService (F), 54 DownloadAttachment (F),
  // 55 SearchRepository (L), 56 CsvExportService (F), 57
  // AccountSyncController (L), 58 LoadBacklinks (F), 59 ComputePageStats
  // (F), 60 CollectionRepository (L), 61 PageRepository (L), 62
  // ExportService (F): not in this build.
  // 63 SaveBlocks (F)
  services.registerFactory<SaveBlocks>([](L& l) {
    auto context = l.get<StoreContext>();
    auto unitOfWork = l.get<UnitOfWork>();
    auto stamps = l.get<HlcSource>();
    return holding(std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps), context, unitOfWork, stamps);
  });
  // 64 SearchPages (F), 65 SetPageCover (F), 66 RemoveAttachments (F), 67
  // RelationTargets (F), 68 EntryQueryService (F), 69 PagesWithLegacyValues
  // (F), 70 CollectionService (F), 71 GraphSourceService (F), 72
  // MarkdownExportService (F), 73 CreateCollectionPage (F), 74
  // UpdateCellValue (F), 75 RestoreService (F), 76 BlockRepository (L), 77
  // LinkedEntries (F), 78 CollectionList (F), 79 CollectionSchemaLoader (F),
  // 80 SaveBlockChanges (F), 81 CreateGuidePage (F), 82 AttachmentImporter
  // (F), 83 PropertyOptionActions (F), 84 ViewService (F), 85
  // PurgeDeletedSchema (F), 86 CreateCollectionEntry (F), 87 CreatePage (F),
  // 88 RenamePage (F), 89 PageUpdater (F), 90 SetFullWidth (F), 91 MovePage
  // (F), 92 SetPinned (F), 93 ReorderPinnedPages (F), 94 PlacePages (F), 95
  // RestoreUndo (F), 96 ArchivePages (F), 97 PageTrash (F), 98 PurgeTrash
  // (F), 99 BlockService (F), 100 PageAncestors (F), 101 SidebarQueries (F),
  // 102 PageService (F), 103 RecordPageVisit (F), 104 LoadDataOverview (F),
  // 105 DuplicatePage (F), 106 CollectionEntryLoader (F), 107 OpenPageFlow
  // (F), 108 DatabaseMaintenance (F), 109 CollectionStarters (F), 110
  // PageSuggestions (F), 111 PagePreviewText (F), 112 EntryFromTemplate (F),
  // 113 AddCollectionEntry (F): not in this build.
}

}  // namespace vellumo
