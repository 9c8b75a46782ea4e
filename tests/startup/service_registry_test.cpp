// The registration modules: what is registered, in which order and kind,
// that registering opens no database, and that every entry resolves over a
// real data folder.
#include "startup/service_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeindex>
#include <utility>
#include <vector>

#include "diagnostics/app_folders.h"
#include "diagnostics/crash_report_options.h"
#include "diagnostics/crash_report_setup.h"
#include "diagnostics/crash_reporter.h"
#include "diagnostics/install_id_store.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_option.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/service_locator.h"
#include "platform/system_channel.h"
#include "search/search_index_writer.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "shell/opened_files_channel.h"
#include "shell/window_prefs_store.h"
#include "startup/database_bound_services.h"
#include "startup/incoming_links.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "store/app_database.h"
#include "store/database_opener.h"
#include "store/link_queries.h"
#include "store/save_blocks.h"
#include "store/store_context.h"
#include "store/sync_change_sink.h"
#include "store/sync_local_store.h"
#include "store/unit_of_work.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Kind = ServiceLocator::Kind;
using Listed = std::vector<std::pair<std::type_index, Kind>>;

// Stands in for the sync engine's sink, which this build does not have.
struct QuietSink final : SyncChangeSink {
  void enqueue(SqlSession&, const std::string&, const std::vector<std::string>&) override {}
  std::string nextStamp() override { return "0000000000001-0000-" + std::string(32, '0'); }
};

class ServiceRegistryTest : public ::testing::Test {
 protected:
  void registerModules(bool withSink) {
    if (withSink) services.registerLazySingleton<SyncChangeSink>([](ServiceLocator&) { return std::make_shared<QuietSink>(); });
    ServiceRegistry::registerModuleUi(services, platform);
  }
  Listed listed() {
    Listed out;
    for (const auto& entry : services.registrations()) {
      if (entry.type != std::type_index(typeid(SyncChangeSink))) out.emplace_back(entry.type, entry.kind);
    }
    return out;
  }
  bool databaseFileExists() const { return std::filesystem::exists(temp / "data" / AppDatabase::kFileName); }

  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  ChannelMessenger messenger;
  ServiceRegistry::Platform platform{std::make_shared<AppFolders>(temp / "data"),
                                     std::make_shared<QSettingsPreferences>(QString::fromStdString((temp / "prefs.ini").string())),
                                     &clock,
                                     &timers,
                                     &messenger,
                                     &DeepLinkSource::instance(),
                                     SystemLanguages{}};
  ServiceLocator services;
};

const Listed kUiModule = {
    {typeid(OpenedFilesChannel), Kind::lazySingleton},    // 3
    {typeid(TelemetryOption), Kind::lazySingleton},       // 8
    {typeid(IncomingLinksService), Kind::lazySingleton},  // 21
    {typeid(WindowPrefsStore), Kind::factory},            // 40
    {typeid(CrashReportOptions), Kind::lazySingleton},    // 42
    {typeid(CrashReporter), Kind::lazySingleton},         // 44
    {typeid(CrashReportSetup), Kind::lazySingleton},      // 49
};
const Listed kDataModuleToTelemetry = {
    {typeid(AppDatabase), Kind::lazySingleton},            // 1
    {typeid(AppFolders), Kind::lazySingleton},             // 7
    {typeid(SystemChannel), Kind::lazySingleton},          // 8
    {typeid(Clock), Kind::lazySingleton},                  // 10
    {typeid(UnitOfWork), Kind::factory},                   // 11
    {typeid(PreferenceStore), Kind::factory},              // 12
    {typeid(InstallIdStore), Kind::lazySingleton},         // 13
    {typeid(SyncLocalStore), Kind::lazySingleton},         // 19
    {typeid(DatabaseBoundServices), Kind::lazySingleton},  // 22
    {typeid(AppPreferences), Kind::factory},               // 30
    {typeid(AppSettingsModel), Kind::factory},             // 31
    {typeid(Telemetry), Kind::lazySingleton},              // 33
};
const Listed kDataModuleAfterStoreContext = {
    {typeid(HlcSource), Kind::lazySingleton},          // 43
    {typeid(DatabaseOpener), Kind::factory},           // 45
    {typeid(LinkQueries), Kind::lazySingleton},        // 49
    {typeid(SearchIndexWriter), Kind::lazySingleton},  // 51
    {typeid(SaveBlocks), Kind::factory},               // 63
};

Listed joined(std::initializer_list<Listed> parts) {
  Listed all;
  for (const Listed& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(ServiceRegistryTest, TheUiModuleRunsFirstAndEndsWithTheDataModuleInTheNumberedOrder) {
  registerModules(/*withSink=*/true);
  const Listed storeContext = {{typeid(StoreContext), Kind::eagerSingleton}};  // 42
  EXPECT_EQ(listed(), joined({kUiModule, kDataModuleToTelemetry, storeContext, kDataModuleAfterStoreContext}));
}

TEST_F(ServiceRegistryTest, TheEagerStoreContextIsBuiltOverTheRegisteredDatabaseAndOpensNoFile) {
  registerModules(/*withSink=*/true);
  EXPECT_FALSE(databaseFileExists());
  const auto context = services.get<StoreContext>();
  EXPECT_EQ(&context->database(), services.get<AppDatabase>().get());
  EXPECT_EQ(&context->sink(), services.get<SyncChangeSink>().get());
  EXPECT_EQ(&context->clock(), &clock);
  EXPECT_FALSE(databaseFileExists());
}

TEST_F(ServiceRegistryTest, WithoutASyncChangeSinkThereIsNoStoreContextAndNothingIsBuilt) {
  registerModules(/*withSink=*/false);
  EXPECT_FALSE(services.isRegistered<StoreContext>());
  EXPECT_EQ(listed(), joined({kUiModule, kDataModuleToTelemetry, kDataModuleAfterStoreContext}));
  EXPECT_FALSE(std::filesystem::exists(temp / "data"));
}

TEST_F(ServiceRegistryTest, EveryRegistrationResolvesOverATempDataFolder) {
  registerModules(/*withSink=*/true);
  EXPECT_TRUE(services.get<OpenedFilesChannel>());
  EXPECT_TRUE(services.get<TelemetryOption>());
  EXPECT_TRUE(services.get<IncomingLinksService>());
  EXPECT_TRUE(services.get<WindowPrefsStore>());
  EXPECT_TRUE(services.get<CrashReportOptions>());
  EXPECT_TRUE(services.get<CrashReporter>());
  EXPECT_TRUE(services.get<CrashReportSetup>());
  EXPECT_TRUE(services.get<AppFolders>());
  EXPECT_TRUE(services.get<SystemChannel>());
  EXPECT_TRUE(services.get<InstallIdStore>());
  EXPECT_TRUE(services.get<SyncLocalStore>());
  EXPECT_TRUE(services.get<DatabaseBoundServices>());
  EXPECT_TRUE(services.get<AppSettingsModel>());
  EXPECT_TRUE(services.get<HlcSource>());
  EXPECT_TRUE(services.get<LinkQueries>());
  EXPECT_TRUE(services.get<SearchIndexWriter>());
  EXPECT_TRUE(services.get<SaveBlocks>());

  // Factories give a new object each time over the same singletons.
  EXPECT_NE(services.get<UnitOfWork>(), services.get<UnitOfWork>());
  EXPECT_NE(services.get<AppPreferences>(), services.get<AppPreferences>());
  EXPECT_EQ(services.get<Telemetry>(), services.get<Telemetry>());
  // Every preference store reaches the one cache: a write through one is
  // read through another.
  awaitTask(services.get<PreferenceStore>()->write("theme_mode", "dark"));
  EXPECT_EQ(awaitTask(services.get<PreferenceStore>()->read("theme_mode")), "dark");

  const DatabaseOpenResult opened = awaitTask(services.get<DatabaseOpener>()->call());
  EXPECT_TRUE(opened.ready);
  EXPECT_TRUE(databaseFileExists());
}

TEST_F(ServiceRegistryTest, TheGateOpensTheDatabaseThroughTheContainerAndStartsTheIncomingLinks) {
  registerModules(/*withSink=*/false);
  auto state = std::make_shared<StartupGateState>();
  StartupGate gate(startupGateSteps(services));
  awaitTask(gate.prepare(state));
  EXPECT_EQ(state->phase, StartPhase::ready);
  EXPECT_TRUE(databaseFileExists());
  EXPECT_TRUE(services.get<IncomingLinksService>()->started());
}

TEST_F(ServiceRegistryTest, AReinitialisationRebuildsTheDatabaseBoundServicesOverANewDatabase) {
  registerModules(/*withSink=*/true);
  const auto oldDatabase = services.get<AppDatabase>();
  const auto oldLocalStore = services.get<SyncLocalStore>();
  const auto oldStamps = services.get<HlcSource>();
  const auto clockBefore = services.get<Clock>();

  awaitTask(services.get<DatabaseBoundServices>()->reinitialise(DatabaseBoundServices::Reason::migrationRetry));

  const auto database = services.get<AppDatabase>();
  EXPECT_NE(database, oldDatabase);
  EXPECT_NE(services.get<SyncLocalStore>(), oldLocalStore);
  EXPECT_NE(services.get<HlcSource>(), oldStamps);
  EXPECT_EQ(&services.get<StoreContext>()->database(), database.get());
  EXPECT_EQ(services.get<Clock>(), clockBefore);
}

}  // namespace
}  // namespace vellumo
