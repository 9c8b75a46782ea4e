// The registration modules: what is registered, in which order and kind,
// that registering opens no database, and that every entry resolves over a
// real data folder.
#include "startup/service_registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <typeindex>
#include <utility>
#include <vector>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_importer.h"
#include "attachments/attachment_locations.h"
#include "attachments/download_attachment.h"
#include "attachments/set_page_cover.h"
#include "log/app_folders.h"
#include "diagnostics/crash_report_options.h"
#include "diagnostics/crash_report_setup.h"
#include "diagnostics/crash_reporter.h"
#include "diagnostics/install_id_store.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_notice_model.h"
#include "diagnostics/telemetry_option.h"
#include "editor/engine/open_editor_cache.h"
#include "editor/engine/reading_positions.h"
#include "editor/input/block_clipboard.h"
#include "graph/graph_controller.h"
#include "graph/graph_layout_service.h"
#include "graph/graph_source_service.h"
#include "pages/page_view_controller.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/service_locator.h"
#include "platform/system_channel.h"
#include "platform/url_opener.h"
#include "store/search_index/search_index_writer.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/lock/app_lock_activity.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/lock/app_lock_idle_timer.h"
#include "settings/lock/lock_authenticator.h"
#include "settings/reminder/backup_reminder_store.h"
#include "settings/settings_store.h"
#include "pages/sidebar_tree_controller.h"
#include "shell/inspector/inspector_controller.h"
#include "shell/opened_files_channel.h"
#include "shell/tabs_controller.h"
#include "shell/window_prefs_store.h"
#include "account/account_services.h"
#include "account/account_session.h"
#include "account/local_data_watch.h"
#include "account/secure_session_store.h"
#include "account/sign_out_flow.h"
#include "startup/account_registration.h"
#include "startup/app_composition.h"
#include "startup/database_bound_services.h"
#include "startup/workspace.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "search/search_source.h"
#include "shell/incoming_links.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "startup/sync_wake.h"
#include "pages/move/move_page_controller.h"
#include "pages/page_actions.h"
#include "pages/root_lists.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"
#include "ui_services/service_locator_handle.h"
#include "support/memory_keychain.h"
#include "store/sync/sync_engine.h"
#include "platform/secure_storage.h"
#include "store/engine/app_database.h"
#include "store/write/attachment_block_write.h"
#include "store/pages/archive_pages.h"
#include "store/pages/page_store.h"
#include "store/pages/collection_entries.h"
#include "store/collections/collection_repository.h"
#include "collections/screen/collection_view_controller.h"
#include "collections/screen/new_collection_controller.h"
#include "collections/screen/new_property_controller.h"
#include "collections/screen/properties_controller.h"
#include "collections/screen/property_controller.h"
#include "store/collection_screen/collection_default_template.h"
#include "store/collections/entry_query_service.h"
#include "store/collections/update_cell_value.h"
#include "store/collections/view_service.h"
#include "store/pages/compute_page_stats.h"
#include "store/pages/page_cover_write.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/create_guide_page.h"
#include "store/pages/create_page.h"
#include "store/maintenance/database_maintenance.h"
#include "store/engine/database_opener.h"
#include "store/collections/collection_service.h"
#include "store/collections/collection_starters.h"
#include "store/collections/edit_collection_schema.h"
#include "store/pages/entry_from_template.h"
#include "store/pages/load_backlinks.h"
#include "store/pages/page_updater.h"
#include "store/write/link_queries.h"
#include "store/engine/meta_store.h"
#include "store/pages/move_page.h"
#include "store/pages/page_ancestors.h"
#include "store/duplicate/duplicate_page.h"
#include "store/pages/page_duplicator.h"
#include "store/pages/page_list_queries.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_preview_text.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_trash.h"
#include "store/pages/pinned_pages.h"
#include "store/pages/place_pages.h"
#include "store/collections/property_option_actions.h"
#include "store/write/purge_cutoff.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "store/pages/purge_trash.h"
#include "store/maintenance/remove_attachments.h"
#include "store/pages/rename_page.h"
#include "store/pages/record_page_visit.h"
#include "store/write/save_blocks.h"
#include "store/pages/set_full_width.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/sync_local_store.h"
#include "store/write/unit_of_work.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/spin_until.h"
#include "support/temp_folder.h"
#include "support/temp_platform.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Kind = ServiceLocator::Kind;
using Listed = std::vector<std::pair<std::type_index, Kind>>;

// The platform is a plain set of hooks that a test may change until it registers the modules. The
// container is declared last, so it is destroyed first, while the clock, timers, messenger and
// folder its services may use still exist.
class ServiceRegistryTest : public ::testing::Test {
 protected:
  // This sets the keychain hook on every call, so a test that needs a keychain of its own calls
  // registerModuleUi directly.
  void registerModules() {
    platform.keychain = [] { return std::make_unique<testing::MemoryKeychain>(); };
    ServiceRegistry::registerModuleUi(services, platform);
  }
  Listed listed() {
    Listed out;
    for (const auto& entry : services.registrations()) out.emplace_back(entry.type, entry.kind);
    return out;
  }
  // Looks at the disk and not at the database service, so the question itself cannot open the
  // file.
  bool databaseFileExists() const { return std::filesystem::exists(temp / "data" / AppDatabase::kFileName); }
  template <typename F>
  auto onDatabase(F read) {
    // Blocks until the callable has run on the database and returns its result. That is why
    // callers may capture locals by reference.
    return awaitTask(services.get<AppDatabase>()->run(std::move(read)));
  }

  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  ChannelMessenger messenger;
  ServiceRegistry::Platform platform = testing::tempPlatform(temp, messenger, &clock, &timers);
  ServiceLocator services;
};

// Looks every one of Services up; each must build.
template <typename... Services>
void expectResolves(ServiceLocator& services) {
  ([&] { EXPECT_TRUE(services.get<Services>()) << typeid(Services).name(); }(), ...);
}

// Addresses are compared, not values: a second, equal object over the same database would be a
// fault, because the workspace's parts must share one context.
TEST_F(ServiceRegistryTest, TheDatabasePartsAreTheCurrentWorkspacesAndRegisteringOpensNoFile) {
  registerModules();
  EXPECT_FALSE(databaseFileExists());
  // The reference stays good after this statement because the registered CurrentWorkspace goes on
  // holding the workspace.
  Workspace& workspace = *services.get<CurrentWorkspace>()->get();
  const auto context = services.get<StoreContext>();
  EXPECT_EQ(context.get(), &workspace.storeContext());
  EXPECT_EQ(&context->database(), services.get<AppDatabase>().get());
  EXPECT_EQ(&context->sink(), services.get<SyncChangeSink>().get());
  // The fixture's own clock comes out at the far end, so times written through the store can be
  // predicted exactly by the tests below.
  EXPECT_EQ(&context->clock(), &clock);
  EXPECT_EQ(services.get<SaveBlocks>().get(), &workspace.saveBlocks());
  EXPECT_EQ(services.get<PageSuggestions>().get(), &workspace.pageSuggestions());
  EXPECT_EQ(services.get<StoreSearchSource>().get(), &workspace.searchSource());
  // Asked a second time because looking the services up, and not only registering them, must leave
  // the disk alone.
  EXPECT_FALSE(databaseFileExists());
}

TEST_F(ServiceRegistryTest, TheDuplicatorCopiesAPageInItsOwnUnitOverTheRegisteredDatabase) {
  registerModules();
  // Registering opened nothing, so the database is opened here and the test stops if it is not
  // ready.
  ASSERT_TRUE(awaitTask(services.get<DatabaseOpener>()->call()).ready);
  EXPECT_TRUE(dynamic_cast<DuplicatePage*>(services.get<PageDuplicator>().get()));
  const Page page = awaitTask(services.get<CreatePage>()->call({}));
  const Page copy = awaitTask(services.get<DuplicatePage>()->call({.pageUid = page.uid}));
  EXPECT_NE(copy.uid, page.uid);
  // Keys order the pages, so a greater key places the copy after its source.
  EXPECT_GT(copy.sortKey, page.sortKey);
  expectResolves<EntryFromTemplate, AddCollectionEntry>(services);
  // The collection screen's state holder and what it reads and writes through.
  expectResolves<EntryQueryService, UpdateCellValue, CollectionDefaultTemplate, ViewService>(services);
  // The extra parentheses keep the commas of the template arguments from being read as separate
  // macro arguments.
  EXPECT_TRUE((services.getWith<CollectionViewController, std::string, std::monostate>(page.uid, {})));
  // The property dialogs' state holders, each loading through the store.
  auto properties = services.getWith<PropertiesController, std::string, std::monostate>(page.uid, {});
  awaitTask(properties->send(WatchProperties{}));
  EXPECT_EQ(properties->state().status, PropertiesStatus::notFound);  // a page, not a collection
  // No property has this uid. The holder can still be built, and the miss only shows in its state
  // once the load has run.
  auto property = services.getWith<PropertyController, std::string, std::monostate>("nope", {});
  awaitTask(property->send(LoadProperty{}));
  EXPECT_EQ(property->state().status, PropertyStatus::notFound);
  auto creator = services.getWith<NewPropertyController, std::string, std::monostate>(page.uid, {});
  awaitTask(creator->send(LoadRelationTargets{}));
  // A plain page's uid is enough here: loading the relation targets ends in ready, unlike the
  // properties holder above, which looks for a collection.
  EXPECT_EQ(creator->state().status, NewPropertyStatus::ready);
  // The new-collection dialog's state holder creates through the starters.
  auto collections = services.get<NewCollectionController>();
  awaitTask(collections->send(CreateBlankCollection{"Table", std::nullopt}));
  EXPECT_EQ(collections->state().status, NewCollectionStatus::created);
  // This holder was told to watch the store, so it is closed explicitly while the database is
  // still there.
  properties->close();
}

// Records the notices the page actions push.
class RecordingNoticeSink final : public NoticeSink {
 public:
  // Returns the number of notices so far as the id, so the first push gives 1 and the second 2.
  // The action is kept beside its text at the same index.
  int push(QObject*, const QString& text, NoticeKind, NoticeAction action) override {
    texts.push_back(text.toStdString());
    actions.push_back(std::move(action));
    return int(texts.size());
  }
  std::vector<std::string> texts;
  std::vector<NoticeAction> actions;
};

TEST_F(ServiceRegistryTest, ThePageActionsMoveAPageThroughTheRegisteredStoreAndTellTheNoticeSink) {
  auto sink = std::make_shared<RecordingNoticeSink>();
  // The hook hands out the one sink the test holds, so what the actions push can be read here. It
  // is set before the modules are registered, because that call is what receives the platform.
  platform.notices = [sink] { return sink; };
  registerModules();
  ASSERT_TRUE(awaitTask(services.get<DatabaseOpener>()->call()).ready);
  expectResolves<TrashListHolder, ArchiveListHolder, MovePageController>(services);
  const Page home = awaitTask(services.get<CreatePage>()->call({}));
  const Page page = awaitTask(services.get<CreatePage>()->call({}));
  const auto actions = services.get<PageActions>();
  // Page actions come new from each lookup, so the test keeps its own pointer and works through
  // that one.
  EXPECT_NE(actions, services.get<PageActions>());
  QObject view;
  EXPECT_TRUE(awaitTask(actions->moveToDestination(&view, page, MoveResult{home.uid})));
  // The parent is read back from the row itself, so the move is proved in the database and not
  // just by the returned result. The uid is copied into the callable, which therefore depends on
  // no local.
  EXPECT_EQ(awaitTask(services.get<AppDatabase>()->run([uid = page.uid](SqlSession& s) {
              return PageStore::pageByUid(s, uid)->parentUid;
            })),
            home.uid);
  // The destination was created without a title, so the notice names it Untitled. Comparing the
  // whole list also shows that one move pushes exactly one notice.
  ASSERT_EQ(sink->texts, std::vector<std::string>{"Page moved. Now in Untitled."});
  // The notice must carry an action as well as its text.
  ASSERT_TRUE(sink->actions.back());
}

// A page screen's services from the container: one cache for every pane,
// and a view holder made for the uid that follows that page's row, records
// the visit the recent lists read, and writes its header values.
TEST_F(ServiceRegistryTest, ThePageScreenServicesOpenAndFollowARegisteredPage) {
  registerModules();
  ASSERT_TRUE(awaitTask(services.get<DatabaseOpener>()->call()).ready);
  const Page page = awaitTask(services.get<CreatePage>()->call({}));
  EXPECT_EQ(services.get<OpenEditorCache>(), services.get<OpenEditorCache>());

  auto view = services.getWith<PageViewController, std::string>(page.uid);
  // Building the holder loads nothing; it stays in loading until it is sent the started event
  // below.
  EXPECT_EQ(view->state().status, PageViewStatus::loading);
  // This send is not awaited, so the page arrives through the event loop, and the loop below keeps
  // that running.
  view->send(PageViewStarted{});
  // The limit is measured in real time, since the fixture's clock never moves by itself. After ten
  // seconds the loop gives up and the expectation fails instead of the test hanging.
  QElapsedTimer waited;
  waited.start();
  while (view->state().status == PageViewStatus::loading && waited.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_EQ(view->state().status, PageViewStatus::ready);
  EXPECT_EQ(view->state().page.uid, page.uid);
  // A page with no visit row gives -1, a value the wait below can tell from a recorded time.
  const auto visitedAt = [&] {
    return awaitTask(services.get<AppDatabase>()->run([uid = page.uid](SqlSession& s) {
      const auto rows = s.select("SELECT opened_at FROM page_visits WHERE page_uid = ?", {uid});
      return rows.empty() ? std::int64_t{-1} : rows.front().integer("opened_at");
    }));
  };
  // Ready does not mean the visit has been written, so that gets a wait of its own, with the ten
  // seconds counted afresh.
  waited.restart();
  while (visitedAt() < 0 && waited.elapsed() < 10000) QCoreApplication::processEvents();
  // An exact match is possible because nothing advances the manual clock between the visit and
  // this line.
  EXPECT_EQ(visitedAt(), clock.nowMs());
  awaitTask(view->send(SetPageIcon{"📒"}));
  // The holder's state must show the new icon once the send is done, with no reload asked for
  // here.
  EXPECT_EQ(view->state().page.icon, std::optional<std::string>("📒"));
  EXPECT_EQ(view->state().errors, 0);
}

// A registration can be present and still fail when its factory looks up something that is not
// registered. Only resolving shows that, so a newly registered service should be added to these
// lookups.
TEST_F(ServiceRegistryTest, EveryRegistrationResolvesOverATempDataFolder) {
  registerModules();
  EXPECT_TRUE(services.get<OpenedFilesChannel>());
  EXPECT_TRUE(services.get<TelemetryOption>());
  EXPECT_TRUE(services.get<UrlOpener>());
  // The handle must lead back to this very container, not to a copy or another one.
  EXPECT_EQ(&services.get<ServiceLocatorHandle>()->locator(), &services);
  EXPECT_TRUE(services.get<IncomingLinksService>());
  EXPECT_TRUE(services.get<WindowPrefsStore>());
  EXPECT_TRUE(services.get<CrashReportOptions>());
  EXPECT_TRUE(services.get<CrashReporter>());
  EXPECT_TRUE(services.get<CrashReportSetup>());
  EXPECT_TRUE(services.get<AppLockLifecycle>());
  EXPECT_TRUE(services.get<SyncWake>());
  EXPECT_TRUE(services.get<AppFolders>());
  EXPECT_TRUE(services.get<SystemChannel>());
  EXPECT_TRUE(services.get<InstallIdStore>());
  EXPECT_TRUE(services.get<SyncLocalStore>());
  EXPECT_TRUE(services.get<DatabaseBoundServices>());
  EXPECT_TRUE(services.get<AppSettingsModel>());
  EXPECT_TRUE(services.get<HlcSource>());
  EXPECT_TRUE(services.get<LinkQueries>());
  EXPECT_TRUE(services.get<ReadingPositions>());
  EXPECT_TRUE(services.get<SearchIndexWriter>());
  EXPECT_TRUE(services.get<SaveBlocks>());
  expectResolves<AttachmentDownloadStep, AttachmentLocations, AttachmentAvailability, AttachmentArrivals,
                 AttachmentRepository, AttachmentThumbnails, DownloadAttachment, AttachmentBlockWrite,
                 AttachmentImporter, PageCoverWrite, SetPageCover>(services);
  expectResolves<AttachmentFiles, LoadBacklinks, ComputePageStats, CollectionRepository, PageRepository, RemoveAttachments,
                 EditCollectionSchema, CollectionService, CreateCollectionPage, CreateGuidePage, PropertyOptionActions, PurgeDeletedSchema,
                 CreateCollectionEntry, CreatePage, RenamePage, SetFullWidth, MovePage, SetPinned, ReorderPinnedPages,
                 PlacePages, ArchivePages, PageTrash, PurgeTrash, PageAncestors, SidebarQueries, RecordPageVisit, DuplicatePage, PageDuplicator,
                 DatabaseMaintenance, PagePreviewText, EntryFromTemplate, AddCollectionEntry>(services);
  // The page operations share the one repository.
  EXPECT_NE(services.get<CreatePage>(), services.get<CreatePage>());
  // The two kinds are set side by side: operations are made anew for each lookup, while the
  // repository they work through is one shared object.
  EXPECT_EQ(services.get<PageRepository>(), services.get<PageRepository>());

  // The workspace's own unit of work serves every lookup; factories give a
  // new object each time over the same singletons.
  EXPECT_EQ(services.get<UnitOfWork>(), services.get<UnitOfWork>());
  EXPECT_NE(services.get<AppPreferences>(), services.get<AppPreferences>());
  EXPECT_EQ(services.get<Telemetry>(), services.get<Telemetry>());
  // Every preference store reaches the one cache: a write through one is
  // read through another.
  awaitTask(services.get<PreferenceStore>()->write("theme_mode", "dark"));
  // The store is looked up again for the read, so the value has to travel through whatever the two
  // lookups share.
  EXPECT_EQ(awaitTask(services.get<PreferenceStore>()->read("theme_mode")), "dark");

  const DatabaseOpenResult opened = awaitTask(services.get<DatabaseOpener>()->call());
  EXPECT_TRUE(opened.ready);
  EXPECT_TRUE(databaseFileExists());
  // One inspector per page: a new controller for each lookup, for its uid.
  const auto inspector = services.getWith<InspectorController, std::string>("page-a");
  EXPECT_EQ(inspector->pageUid(), "page-a");
  EXPECT_NE(inspector, (services.getWith<InspectorController, std::string>("page-a")));
}

// The path runs from a stored session through the restore and a sign-out held back by unsent work
// to one that clears the data. It ends with the database swap and the order of closing.
TEST_F(ServiceRegistryTest, TheAccountRestoredAtStartSignsOutOfThisComputerOverTheRegisteredDatabase) {
  SessionRecord record;
  record.accessToken = "access-1";
  // The expiry is taken from the fixture's clock, so the token still has an hour to run whatever
  // the real date is.
  record.accessExpiresAt = clock.now() + std::chrono::hours(1);
  record.refreshToken = "refresh-1";
  record.user = {"user-a", "Ada", "ada@example.com"};
  record.provider = "google";
  // The container owns the keychain, so the test shares only a slot for its raw pointer. The slot
  // is null until the hook below has run, and the pointer holds only while the container keeps the
  // keychain.
  auto keychain = std::make_shared<testing::MemoryKeychain*>(nullptr);
  platform.keychain = [keychain, text = record.toStoredText()] {
    auto made = std::make_unique<testing::MemoryKeychain>();
    // The session is in the keychain before anything can read it, as it would be after an earlier
    // run of the program.
    made->values[SecureSessionStore::kStorageKey] = text;
    *keychain = made.get();
    return made;
  };
  // Called directly, because the fixture's registerModules() would replace the keychain hook set
  // above with one that makes an empty keychain.
  ServiceRegistry::registerModuleUi(services, platform);
  ASSERT_TRUE(awaitTask(services.get<DatabaseOpener>()->call()).ready);

  int userChanges = 0;
  // The returned handle is kept for as long as user changes are to be counted, and is dropped near
  // the end, before the account is closed.
  std::shared_ptr<void> following = AccountRegistration::start(services, [&] { ++userChanges; });
  AccountSession& session = *services.get<AccountSession>();
  EXPECT_EQ(&session, &services.get<AccountServices>()->session());
  // The restore finishes some time after start() returns, so nothing about the session is checked
  // before it reports itself restored.
  ASSERT_TRUE(testing::spinUntil([&] { return session.restored(); }));
  ASSERT_TRUE(AccountRegistration::signedIn(services));

  // A page not sent yet and a picture never uploaded hold the sign-out.
  awaitTask(services.get<CreatePage>()->call({}, "Kept here"));
  onDatabase([](SqlSession& s) {
    // The row is put in by SQL, so there is a record of a picture without any upload having run
    // for it.
    s.execute("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
              "VALUES ('a1', 'p', 'aa', 'png', 'a.png', 'image/png', 3, 1, 'h')");
  });
  const SignOutResult held = awaitTask(services.get<SignOutFlow>()->signOut(false));
  EXPECT_EQ(held.status, SignOutStatus::unsentChanges);
  // The page and the picture make at least 2. The bound is not exact, because creating one page
  // may leave more than one change to send.
  EXPECT_GE(held.unsent, 2);
  EXPECT_TRUE(session.currentSession());

  // The argument true goes ahead in spite of the unsent changes that the call with false reported.
  const SignOutResult done = awaitTask(services.get<SignOutFlow>()->signOut(true));
  EXPECT_EQ(done.status, SignOutStatus::signedOut);
  EXPECT_TRUE(done.cleared);
  EXPECT_FALSE(AccountRegistration::signedIn(services));
  // Reads the keychain through the shared slot: the stored session must be gone from it, or the
  // next start would restore the account.
  EXPECT_FALSE((*keychain)->values.count(SecureSessionStore::kStorageKey));
  // The page created above is counted here as well, so zero shows that local pages were cleared
  // although they had never been sent.
  EXPECT_EQ(onDatabase([](SqlSession& s) { return s.select("SELECT count(*) AS n FROM pages").at(0).integer("n"); }), 0);
  // One call in total, over the restore, the refused sign-out and the one that went through.
  EXPECT_EQ(userChanges, 1);

  // The watch holds the database: it goes before a swap closes it and is
  // built over the new one; at quit the account goes before the container.
  const std::shared_ptr<LocalDataWatch> watch = services.get<LocalDataWatch>();
  AccountRegistration::releaseDatabase(services);
  AccountRegistration::resumeDatabase(services);
  EXPECT_NE(services.get<LocalDataWatch>(), watch);
  // The session's outstanding work ends first, then the user-change handle goes, and the account
  // is closed last, while the container still exists.
  awaitTask(session.settled());
  following.reset();
  AccountRegistration::close(services);
  // Closing the account does not take its registration away; a late lookup still gets an object.
  EXPECT_NE(services.get<AccountServices>().get(), nullptr);
}

// The gate's steps take their services from the container, so this covers the wiring between the
// two as well as the gate.
TEST_F(ServiceRegistryTest, TheGateOpensTheDatabaseThroughTheContainerAndStartsTheIncomingLinks) {
  registerModules();
  auto state = std::make_shared<StartupGateState>();
  StartupGate gate(startupGateSteps(services));
  awaitTask(gate.prepare(state));
  EXPECT_EQ(state->phase, StartPhase::ready);
  EXPECT_TRUE(databaseFileExists());
  EXPECT_TRUE(services.get<IncomingLinksService>()->started());
  // The maintenance it started reads this fixture's clock.
  awaitTask(gate.settled());
}

// Stands for a clock whose owner is done with it: it stays readable, and
// counts the reads made after retire().
class RetiringClock final : public Clock {
 public:
  // The counters are atomic because the clock may be read on the database worker while the test
  // runs on its own thread. The late count is mutable since now() is const.
  TimePoint now() const override {
    if (retired_) ++lateReads_;
    return time_.now();
  }
  void retire() { retired_ = true; }
  int lateReads() const { return lateReads_; }

 private:
  testing::ManualClock time_;
  std::atomic<bool> retired_{false};
  mutable std::atomic<int> lateReads_{0};
};

// Once the gate's background work has settled, nothing it started (the
// maintenance with its jobs on the database worker, the snapshot, the sync
// start) reads the clock again: an owner may let the clock go then.
TEST_F(ServiceRegistryTest, NothingTheGateStartedReadsTheClockOnceItsBackgroundWorkHasSettled) {
  // Declared ahead of the container that uses it, so it outlives the container. That keeps even a
  // late read countable and not a read of a destroyed clock.
  RetiringClock retiring;
  // A copy of the fixture's platform, so the clock can be exchanged for this container alone. The
  // keychain hook is set by hand because registerModules() is not used here.
  ServiceRegistry::Platform own = platform;
  own.clock = &retiring;
  own.keychain = [] { return std::make_unique<testing::MemoryKeychain>(); };
  ServiceLocator ownServices;
  ServiceRegistry::registerModuleUi(ownServices, own);
  {
    // The gate and its state end with this block, before the clock is retired, so from then on
    // only the container's services are left to read it.
    auto state = std::make_shared<StartupGateState>();
    StartupGate gate(startupGateSteps(ownServices));
    awaitTask(gate.prepare(state));
    ASSERT_EQ(state->phase, StartPhase::ready);
    awaitTask(gate.settled());
  }
  retiring.retire();

  // Give whatever might still be queued on the worker, or waiting to
  // resume, every chance to run: until the maintenance has recorded its
  // quick check, the last thing it does.
  const auto database = ownServices.get<AppDatabase>();
  QElapsedTimer waited;
  waited.start();
  // Ends when the key has a value or after ten real seconds. The lookup gives an empty result
  // until the maintenance has stored its quick check.
  while (!awaitTask(database->run([](SqlSession& s) { return MetaStore::readIn(s, DatabaseMaintenance::kLastQuickCheckKey); })) &&
         waited.elapsed() < 10000) {
    QCoreApplication::processEvents();
  }
  // Twenty empty jobs go through the same database one after another, each awaited, so that work
  // queued earlier gets its turn before the count is read.
  for (int turn = 0; turn < 20; ++turn) awaitTask(database->run([](SqlSession&) {}));
  EXPECT_EQ(retiring.lateReads(), 0);
}

// The usage snapshot the gate records after opening counts the plain pages
// and collections outside the trash: entries and trashed pages are left out.
TEST_F(ServiceRegistryTest, TheGatesSnapshotStepCountsThePagesAndCollectionsOfTheRealDatabase) {
  registerModules();
  auto state = std::make_shared<StartupGateState>();
  StartupGate gate(startupGateSteps(services));
  // Preparing the gate also starts its background work, including a first snapshot, so the
  // database is ready before the pages of this test exist.
  awaitTask(gate.prepare(state));
  ASSERT_EQ(state->phase, StartPhase::ready);
  // The snapshot the gate started counts before the pages below exist.
  awaitTask(gate.settled());
  const auto create = services.get<CreatePage>();
  awaitTask(create->call(std::nullopt, "Kept"));
  const Page parent = awaitTask(create->call(std::nullopt, "Parent"));
  // A child counts like a page at the root, so the total must not be limited to pages without a
  // parent.
  awaitTask(create->call(parent.uid, "Child"));
  const Page trashed = awaitTask(create->call(std::nullopt, "Trashed"));
  awaitTask(services.get<PageTrash>()->moveToTrash(trashed.uid));
  const Page collection = awaitTask(services.get<CreateCollectionPage>()->create("Books"));
  awaitTask(services.get<AddCollectionEntry>()->call(collection.uid));

  // Recorded a second time by calling the step directly, now that the pages exist; the one
  // recorded earlier would not include them.
  awaitTask(startupGateSteps(services).recordSnapshot());
  // Kept, Parent and Child make 3 pages and Books makes 1 collection. The trashed page and the
  // entry in Books would turn these into 4 or more if they were counted.
  EXPECT_EQ(services.get<Telemetry>()->usageSnapshot(), (UsageSnapshot{false, 3, 1}));
}

// Stands in for the registered lock and keeps the states in the order they arrive, so a dropped or
// repeated one can be seen.
struct RegistryRecordingLock final : AppLockLifecycle {
  std::vector<AppLifecycleState> seen;
  void onLifecycleChanged(AppLifecycleState state) override { seen.push_back(state); }
};

// Counts the wakes, which is all the lifecycle test needs to know of the sync.
struct RegistryCountingWake final : SyncWake {
  int wakes = 0;
  void wake() override { ++wakes; }
};

TEST_F(ServiceRegistryTest, TheCompositionHandsTheLifecycleToTheRegisteredLockAndWakesTheRegisteredSync) {
  using Lifecycle = AppLifecycleState;
  registerModules();
  // The capture is in place before the composition exists, so an entry logged while it is built
  // would be seen too.
  testing::LogCapture log;
  {
    // With the registrations as they are, a resume reaches the lock-off
    // handler and the engine's wake, which has no session to wake.
    AppComposition composition(services);
    composition.lifecycle().onLifecycleChanged(Lifecycle::paused);
    composition.lifecycle().onLifecycleChanged(Lifecycle::resumed);
    EXPECT_EQ(composition.lifecycle().lastState(), Lifecycle::resumed);
  }
  EXPECT_TRUE(log.entries().empty());

  auto lock = std::make_shared<RegistryRecordingLock>();
  auto wake = std::make_shared<RegistryCountingWake>();
  {
    // Replacing is limited to the life of this object, and the block ends it before the second
    // composition is made over the new registrations.
    ServiceLocator::ReplacementWindow replacing(services);
    services.registerSingleton<AppLockLifecycle>(lock);
    // The factory returns the same object for each lookup, so the wakes add up in one counter
    // however often the composition asks.
    services.registerFactory<SyncWake>([wake](ServiceLocator&) { return wake; });
  }
  AppComposition composition(services);
  // Six states go in, with resumed twice in a row near the end. The repeat is dropped, so the lock
  // sees five.
  for (Lifecycle state : {Lifecycle::resumed, Lifecycle::inactive, Lifecycle::hidden, Lifecycle::resumed, Lifecycle::resumed, Lifecycle::detached}) {
    composition.lifecycle().onLifecycleChanged(state);
  }
  EXPECT_EQ(lock->seen, (std::vector<Lifecycle>{Lifecycle::resumed, Lifecycle::inactive, Lifecycle::hidden, Lifecycle::resumed,
                                            Lifecycle::detached}));
  // The first resumed and the one after hidden wake the sync. The immediate repeat does not, and
  // neither do inactive, hidden or detached.
  EXPECT_EQ(wake->wakes, 2);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(ServiceRegistryTest, TheCompositionOpensTheDatabaseThroughTheGateAndLogsThePhase) {
  registerModules();
  testing::LogCapture log;
  AppComposition composition(services);
  // Building the composition must not open the database; that is left to prepareDatabase().
  EXPECT_FALSE(databaseFileExists());
  awaitTask(composition.prepareDatabase());
  EXPECT_EQ(composition.gateState().phase, StartPhase::ready);
  EXPECT_TRUE(databaseFileExists());
  // The entry is searched for and not compared with the whole log, so other entries of the opening
  // may come before or after it.
  const auto entries = log.entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "startup/database_ready"), entries.end());
  // The background work is finished while the composition, the log capture and the container are
  // all still there.
  awaitTask(composition.backgroundSettled());
}

TEST_F(ServiceRegistryTest, AReinitialisationRebuildsTheDatabaseBoundServicesOverANewDatabase) {
  registerModules();
  // A weak pointer watches the old workspace without keeping it alive, which the last check
  // depends on.
  std::weak_ptr<Workspace> oldWorkspace;
  {
    // The old services are held on purpose: their addresses stay taken, so each inequality below
    // proves a new object. They also stand for a caller that still holds services across the swap.
    const auto oldDatabase = services.get<AppDatabase>();
    const auto oldLocalStore = services.get<SyncLocalStore>();
    const auto oldStamps = services.get<HlcSource>();
    const auto oldPages = services.get<PageRepository>();
    const auto oldCollections = services.get<CollectionRepository>();
    const auto oldFiles = services.get<AttachmentFiles>();
    const auto oldAttachments = services.get<AttachmentRepository>();
    const auto oldAvailability = services.get<AttachmentAvailability>();
    const auto oldEditors = services.get<OpenEditorCache>();
    const auto clockBefore = services.get<Clock>();
    oldWorkspace = services.get<CurrentWorkspace>()->get();

    awaitTask(services.get<DatabaseBoundServices>()->reinitialise(DatabaseBoundServices::Reason::migrationRetry));

    const auto database = services.get<AppDatabase>();
    EXPECT_NE(database, oldDatabase);
    EXPECT_NE(services.get<SyncLocalStore>(), oldLocalStore);
    EXPECT_NE(services.get<HlcSource>(), oldStamps);
    EXPECT_NE(services.get<PageRepository>(), oldPages);
    EXPECT_NE(services.get<CollectionRepository>(), oldCollections);
    EXPECT_NE(services.get<AttachmentFiles>(), oldFiles);
    EXPECT_NE(services.get<AttachmentRepository>(), oldAttachments);
    EXPECT_NE(services.get<AttachmentAvailability>(), oldAvailability);
    // The new context has to point to the new database; a context left over from before would
    // still write to the closed one.
    EXPECT_EQ(&services.get<StoreContext>()->database(), database.get());
    // The clock is not bound to the database, so it must come through the swap as the same object.
    EXPECT_EQ(services.get<Clock>(), clockBefore);
    // The open editors are built again over the new workspace.
    EXPECT_NE(services.get<OpenEditorCache>(), oldEditors);
    // What is still held keeps the old workspace, over a closed file.
    EXPECT_FALSE(oldWorkspace.expired());
    // A caller that kept the old database gets an error instead of quietly reading a file the
    // program has left.
    EXPECT_THROW(awaitTask(oldDatabase->run([](SqlSession& s) { s.select("SELECT 1"); })), DatabaseClosedError);
  }
  // Once nothing holds a part of it, the old workspace and its database
  // are gone.
  EXPECT_TRUE(oldWorkspace.expired());
}

// The attachment services as registered: an imported file becomes its
// block and row, the download finds the stored file and its thumbnail, and
// the maintenance sweep keeps what a row names.
TEST_F(ServiceRegistryTest, TheRegisteredAttachmentServicesImportFindAndKeepAFile) {
  registerModules();
  // No opener is called in this test, so this is the first work done on the database.
  const Page page = awaitTask(services.get<CreatePage>()->call({}));
  const std::filesystem::path source = temp / "photo.png";
  // A real picture of 40 by 20 is written, because the import is expected to report a width that
  // only the image data can give it.
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(source.string()), "PNG"));

  const ImportedAttachment imported =
      awaitTask(services.get<AttachmentImporter>()->importFile(source, page.uid, "a0", 0, "image/png", "photo.png"));
  EXPECT_EQ(imported.block.type, "image");
  EXPECT_EQ(imported.attachment.width, 40);

  const auto view = awaitTask(services.get<DownloadAttachment>()->call(imported.attachment.uid));
  // The view and both of its paths may be empty, so this check has to stop the test before they
  // are dereferenced below.
  ASSERT_TRUE(view && view->filePath && view->thumbnailPath);
  EXPECT_TRUE(std::filesystem::exists(*view->filePath));
  EXPECT_EQ(awaitTask(services.get<AttachmentAvailability>()->ensureLocal(imported.attachment.uid)),
            AttachmentFileStatus::ready);

  // The step is run directly, without a gate. The stored file is named by the row the import made,
  // so the sweep must pass it over.
  awaitTask(startupGateSteps(services).runMaintenance());
  EXPECT_TRUE(std::filesystem::exists(*view->filePath));
  // An unknown uid is answered with a status and does not throw.
  EXPECT_EQ(awaitTask(services.get<AttachmentAvailability>()->ensureLocal("no-such-row")),
            AttachmentFileStatus::missing);
}

// The collaborators the registry puts together (the collection repository
// adding a new collection's first view, the real schema purge and file sweep
// inside the trash purge) work over the real database, and the gate's
// maintenance step runs one maintenance over it.
TEST_F(ServiceRegistryTest, TheGatesMaintenanceStepMaintainsTheRealDatabaseThroughTheRegisteredServices) {
  registerModules();
  const Page collection = awaitTask(services.get<CreateCollectionPage>()->create("All"));
  const Page entry = awaitTask(services.get<AddCollectionEntry>()->call(collection.uid));
  // The repository is captured by value and the collection by reference, which holds because the
  // call waits for the read to finish.
  const std::vector<CollectionView> views = onDatabase([&, collections = services.get<CollectionRepository>()](
                                                            SqlSession& s) { return collections->viewsOf(s, collection.uid); });
  // Fatal, because the lines that follow index into the list.
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].name, "All");
  EXPECT_EQ(views[0].type, ViewType::table);

  awaitTask(services.get<PageTrash>()->moveToTrash(collection.uid));
  // One day more than the trash keeps its pages, so the collection trashed just above is past the
  // cutoff when the maintenance runs.
  clock.advance(std::chrono::days(kPurgeAfterDays + 1));
  // The name is 64 letters long, as a SHA-256 in hex is, but no attachment row refers to it.
  const std::filesystem::path stray = services.get<AppFolders>()->subfolder(AttachmentFiles::kFolder) / (std::string(64, 'a') + ".png");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the sweep starts.
  std::ofstream(stray) << "no row names this file";

  awaitTask(startupGateSteps(services).runMaintenance());

  const auto pages = services.get<PageRepository>();
  EXPECT_FALSE(onDatabase([&](SqlSession& s) { return pages->byUid(s, collection.uid); }).has_value());
  // Only the collection was moved to the trash; its entry has to go with it, or it would be left
  // with no collection to belong to.
  EXPECT_FALSE(onDatabase([&](SqlSession& s) { return pages->byUid(s, entry.uid); }).has_value());
  // The views are asked for by the collection's uid in plain SQL, because they are rows of their
  // own that removing the page row must not leave behind.
  EXPECT_TRUE(onDatabase([&](SqlSession& s) {
                return s.select("SELECT uid FROM views WHERE collection_uid = ?", {collection.uid});
              }).empty());
  // The opposite of the import test above, where a file that a row names outlives the same step.
  EXPECT_FALSE(std::filesystem::exists(stray));
  // The stored time equals the clock after it was moved forward, which shows that the maintenance
  // reads the registered clock and not the system's.
  EXPECT_EQ(onDatabase([](SqlSession& s) { return MetaStore::readIn(s, DatabaseMaintenance::kLastQuickCheckKey); }),
            std::to_string(clock.nowMs()));
}

}  // namespace
}  // namespace vellumo
