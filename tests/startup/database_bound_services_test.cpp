// Re-initialising the database-bound services over a new database.
#include <gtest/gtest.h>

#include <algorithm>

#include "startup/database_bound_services.h"
#include "store/engine/app_database.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::awaitTask;
using testing::cliQuery;
using testing::cliScalar;

// Stand-ins for the services of other subsystems: each remembers the
// database it was built over.
template <int N>
struct Service {
  // The number has no use but to make each alias a distinct type, since the locator finds services
  // by type.
  std::shared_ptr<AppDatabase> database;
};
using Pages = Service<0>;
using Blocks = Service<1>;
using Links = Service<2>;
using Sink = Service<3>;
using Editors = Service<4>;
using DataSection = Service<5>;
using NeverRegistered = Service<6>;
using NotLazy = Service<7>;
using StoreContextStandIn = Service<8>;

class DatabaseBoundServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createDatabase();
    // Called for the replacement database on a re-initialisation; the first one is registered
    // directly below. Both open the same path, so a test can change the file from outside in
    // between.
    services = std::make_unique<DatabaseBoundServices>(locator, [this] {
      return std::shared_ptr<AppDatabase>(AppDatabase::openInBackground(file()));
    });
    locator.registerSingleton<AppDatabase>(std::shared_ptr<AppDatabase>(AppDatabase::openInBackground(file())));
  }
  void TearDown() override {
    // Closes whichever database is registered by now, which after a re-initialisation is the new
    // one. It has to come before clear(), which would leave nothing to look up.
    awaitTask(locator.get<AppDatabase>()->closeQuietly());
    locator.clear();
  }

  fs::path file() { return temp / "vellumo.sqlite"; }
  void createDatabase() {
    auto database = AppDatabase::openInBackground(file());
    // Running a statement and waiting for it makes sure the database was really opened, so the
    // file is in place before SetUp opens it again.
    awaitTask(database->run([](SqlSession& session) { session.select("SELECT 1"); }));
    awaitTask(database->closeQuietly());
  }

  // A lazy singleton over the registered database whose dispose is logged.
  template <typename T>
  void registerService(const char* name, bool failingDispose = false) {
    locator.registerLazySingleton<T>(
        [](ServiceLocator& l) { return std::make_shared<T>(T{l.get<AppDatabase>()}); }, {},
        [this, name, failingDispose](T&) {
          // The name is recorded before the throw, so a failing dispose still shows up in the
          // order.
          disposed.push_back(name);
          if (failingDispose) throw std::runtime_error("dispose failed");
        });
    services->bind<T>(name);
  }

  // Declared first and so destroyed last: the folder outlives the locator and the services that
  // work on a file inside it.
  testing::TempFolder temp;
  ServiceLocator locator;
  std::unique_ptr<DatabaseBoundServices> services;
  std::vector<std::string> disposed;
};

TEST_F(DatabaseBoundServicesTest, ResetsTheRegisteredServicesInOrderAndRebuildsThemOverTheNewDatabase) {
  testing::LogCapture log;
  // Registered out of order, to show the fixed order wins.
  registerService<Sink>("SyncChangeSink");
  registerService<Editors>("DataSectionController");
  registerService<Links>("LinkQueries", true);
  registerService<Pages>("PageRepository");
  registerService<DataSection>("OpenEditorCache");
  registerService<Blocks>("BlockRepository");
  // Bound without ever being registered. This must be passed over silently, and adds nothing to
  // the log count below.
  services->bind<NeverRegistered>("SyncEngine");
  // A factory keeps no instance that could be reset, so its binding leads to a logged failure
  // instead of a dispose.
  locator.registerFactory<NotLazy>([](ServiceLocator&) { return std::make_shared<NotLazy>(); });
  services->bind<NotLazy>("SearchRepository");
  services->setStoreContextBuilder([](ServiceLocator& l, const std::shared_ptr<AppDatabase>& database) {
    l.registerSingleton<StoreContextStandIn>(std::make_shared<StoreContextStandIn>(StoreContextStandIn{database}));
  });

  const auto oldDatabase = locator.get<AppDatabase>();
  // Asking for a lazy service builds it, and a service must have been built to have anything to
  // dispose. Five are built here, matching the five names expected below.
  const auto oldPages = locator.get<Pages>();
  locator.get<Links>();
  locator.get<Sink>();
  locator.get<DataSection>();
  locator.get<Editors>();
  // BlockRepository is registered but never built: nothing to dispose.

  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::migrationRetry));

  // Order follows the bound names and not the order of registration: the sink was registered first
  // but comes third, and the page repository was fourth but comes first.
  EXPECT_EQ(disposed, (std::vector<std::string>{"PageRepository", "LinkQueries", "SyncChangeSink", "OpenEditorCache",
                                                "DataSectionController"}));
  // The failed dispose and the reset of the service that is no lazy
  // singleton are logged, never swallowed; the later resets still ran.
  const auto entries = log.entries();
  // rfind with position 0 matches at the start only, so this counts entries whose area is
  // "workspace". One is the throwing dispose of LinkQueries, the other the reset of the factory.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.rfind("workspace/", 0) == 0; }),
            2);
  const auto newDatabase = locator.get<AppDatabase>();
  EXPECT_NE(newDatabase, oldDatabase);
  EXPECT_NE(locator.get<Pages>(), oldPages);
  EXPECT_EQ(locator.get<Pages>()->database, newDatabase);
  // First built by this very call, after the swap, so it picks up the new database without having
  // been disposed.
  EXPECT_EQ(locator.get<Blocks>()->database, newDatabase);
  EXPECT_EQ(locator.get<StoreContextStandIn>()->database, newDatabase);
  // A holder of the old service keeps the old database, which is closed:
  // it can no longer read or write the old file.
  EXPECT_EQ(oldPages->database, oldDatabase);
  EXPECT_THROW(awaitTask(oldPages->database->run([](SqlSession& s) { s.select("SELECT 1"); })),
               DatabaseClosedError);
  // Replacement was allowed for those registrations only.
  EXPECT_THROW(locator.registerSingleton<AppDatabase>(newDatabase), ServiceLookupError);
  // The old database was already closed by the re-initialisation; closing it once more must simply
  // complete.
  awaitTask(oldDatabase->closeQuietly());
}

TEST_F(DatabaseBoundServicesTest, OnlyListedNamesCanBeBound) {
  // The name is checked against the fixed list at the time of binding, so a misspelt service fails
  // at once rather than being left out of a later reset.
  EXPECT_THROW(services->bind<Pages>("PageService"), std::invalid_argument);
  EXPECT_EQ(DatabaseBoundServices::kTypes.front(), "PageRepository");
  EXPECT_EQ(DatabaseBoundServices::kTypes.back(), "SyncLocalStore");
}

TEST_F(DatabaseBoundServicesTest, SyncBookkeepingIsClearedOnlyAfterASwap) {
  struct Case {
    const char* name;
    DatabaseBoundServices::Reason reason;
    std::string metaKeys;
    std::string outboxRows;
  };
  const Case cases[] = {
      // In LIKE the underscore is any one character: "hlcXa" stays too.
      {"swap", DatabaseBoundServices::Reason::workspaceSwap, "hlcXa,hlc_last,settings_seen:abc", "0"},
      // A retry reopens the same file: its unsent changes must survive.
      {"migration retry", DatabaseBoundServices::Reason::migrationRetry,
       "cursor,hl,hlcXa,hlc_last,settings_seen:abc,settings_seenx", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use one file, so the tables left by the case before are dropped and filled
    // afresh. The keys include near misses: "hl" is too short for the hlc pattern, and
    // "settings_seenx" lacks the colon. A swap removes both.
    cliQuery(file(),
             "DROP TABLE IF EXISTS sync_outbox; DROP TABLE IF EXISTS sync_meta; DROP TABLE IF EXISTS sync_parked;"
             "CREATE TABLE sync_outbox(entity TEXT, uid TEXT); CREATE TABLE sync_parked(id TEXT);"
             "CREATE TABLE sync_meta(key TEXT PRIMARY KEY, value TEXT);"
             "INSERT INTO sync_outbox VALUES ('pages','p1'); INSERT INTO sync_parked VALUES ('x');"
             "INSERT INTO sync_meta VALUES ('hlc_last','1'),('hlcXa','2'),('settings_seen:abc','3'),"
             "('settings_seenx','4'),('cursor','5'),('hl','6');");
    awaitTask(services->reinitialise(c.reason));
    // Waits until the new database has carried out a statement before the file is inspected from
    // outside.
    awaitTask(locator.get<AppDatabase>()->run([](SqlSession& session) { session.select("SELECT 1"); }));
    // The inner ORDER BY fixes the order of the joined keys. It compares bytes, so "hlcXa" comes
    // before "hlc_last", as a capital X sorts before the underscore.
    EXPECT_EQ(cliScalar(file(), "SELECT group_concat(key, ',') FROM (SELECT key FROM sync_meta ORDER BY key)"),
              c.metaKeys);
    EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_outbox"), c.outboxRows);
    // Both tables started with one row and share a fate, so the outbox's expected count serves
    // here too.
    EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_parked"), c.outboxRows);
  }
}

TEST_F(DatabaseBoundServicesTest, AFailingBookkeepingStatementIsSkippedAndTheNextRuns) {
  // The trigger aborts any delete on sync_parked, which makes exactly one of the clearing
  // statements fail.
  cliQuery(file(),
           "CREATE TABLE sync_outbox(entity TEXT, uid TEXT); CREATE TABLE sync_parked(id TEXT);"
           "CREATE TABLE sync_meta(key TEXT PRIMARY KEY, value TEXT);"
           "INSERT INTO sync_outbox VALUES ('pages','p1'); INSERT INTO sync_parked VALUES ('x');"
           "INSERT INTO sync_meta VALUES ('cursor','5'),('hlc_last','1');"
           "CREATE TRIGGER kept BEFORE DELETE ON sync_parked BEGIN SELECT RAISE(ABORT, 'kept'); END;");
  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));
  awaitTask(locator.get<AppDatabase>()->run([](SqlSession& session) { session.select("SELECT 1"); }));
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_outbox"), "0");
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_parked"), "1");
  // The cursor is gone although the parked row stayed, so the statements do not share one
  // transaction that the failure would have rolled back.
  EXPECT_EQ(cliScalar(file(), "SELECT group_concat(key, ',') FROM sync_meta"), "hlc_last");
}

TEST_F(DatabaseBoundServicesTest, SyncResetWithoutSyncTablesDoesNothing) {
  // The database has no outbox, parked or meta table here, so the clearing has nothing to work on,
  // and the swap must still complete without throwing.
  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));
  // An underscore in LIKE matches any character, so it is escaped to mean itself; the doubled
  // backslashes are one each in the SQL. The tombstones table is left out of the count, so its
  // presence does not matter.
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'sync\\_%' ESCAPE '\\' "
                              "AND name <> 'sync_tombstones'"),
            "0");
}

}  // namespace
}  // namespace vellumo
