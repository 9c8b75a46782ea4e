// The workspace over a real database file, and its replacement: a save goes
// through the workspace's own services, a replacement builds the next
// workspace over a new connection and destroys the old one, and nothing
// held across it reaches a file any more.
#include <gtest/gtest.h>

#include <algorithm>

#include "attachments/attachment_locations.h"
#include "editor/input/suggestions/page_suggestions.h"
#include "log/app_folders.h"
#include "platform/secure_storage.h"
#include "startup/database_bound_services.h"
#include "startup/workspace.h"
#include "store/engine/app_database.h"
#include "store/pages/create_page.h"
#include "store/pages/page_repository.h"
#include "store/sqlite_cli.h"
#include "store/write/save_blocks.h"
#include "store/write/app_failure.h"
#include "paragraph_changes.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/memory_keychain.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::awaitTask;
using testing::cliQuery;
using testing::cliScalar;

// Runs each test against a database file in its own temporary folder. A factory inside the
// current-workspace holder opens a new connection to that one file each time it is called, and the
// services object sits on top of that holder and carries out the replacements. Tests write through
// the workspace, or seed rows through the cli helpers, and then read the file through the cli, so
// the checks don't depend on the connection under test. At the end the services go first, and then
// the database of the workspace that is current by then is closed.
class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates the file up front, because some tests write to it through the cli before they ask
    // for a workspace themselves.
    createDatabase();
    auto folders = std::make_shared<AppFolders>(temp.path());
    platform = Workspace::Platform{
        folders, std::make_shared<testing::ManualClock>(),
        std::make_shared<SecureStorage>(std::make_unique<testing::MemoryKeychain>(), temp.path(), timers),
        std::make_shared<AttachmentLocations>(*folders)};
    // Each call opens another connection to the same path but passes the same platform, so the
    // clock, the keychain and the folders carry over a replacement while the database does not.
    current = std::make_shared<CurrentWorkspace>([this] {
      ++built;
      return std::make_shared<Workspace>(AppDatabase::openInBackground(file()), platform);
    });
    services = std::make_unique<DatabaseBoundServices>(locator, current);
  }
  void TearDown() override {
    // The services hold the current-workspace holder, so they are released before the database
    // below it is closed.
    services.reset();
    awaitTask(current->get()->database().closeQuietly());
  }

  fs::path file() { return temp / AppDatabase::kFileName; }
  void createDatabase() {
    auto database = AppDatabase::openInBackground(file());
    // Awaiting a query means the database has answered once before it is closed again; the SELECT
    // itself changes nothing.
    awaitTask(database->run([](SqlSession& session) { session.select("SELECT 1"); }));
    awaitTask(database->closeQuietly());
  }
  static BlockChanges paragraph(const Page& page, const std::string& uid, const std::string& text) {
    return testing::paragraphChanges(page, uid, text);
  }
  Page makePage(Workspace& workspace, const std::string& title) {
    // Built on the services of the workspace passed in, so the page goes to that workspace's
    // database. The local object outlives the awaited task that runs on it.
    CreatePage create(workspace.pages(), workspace.unitOfWork());
    return awaitTask(create.call(std::nullopt, title));
  }

  // Members are destroyed in reverse order, so the folder goes after everything declared below it.
  // The timer source takes the clock by reference and the secure storage in the platform is given
  // the timers, so this order has to stay.
  testing::TempFolder temp;
  testing::ManualClock timerClock;
  testing::ManualTimerSource timers{timerClock};
  Workspace::Platform platform;
  ServiceLocator locator;
  std::shared_ptr<CurrentWorkspace> current;
  std::unique_ptr<DatabaseBoundServices> services;
  // Counts factory calls: 1 while the first workspace is in use, 2 after one replacement.
  int built = 0;
};

TEST_F(WorkspaceTest, AWorkspaceOverADataFolderSavesABlockThatItsSearchChainFinds) {
  Workspace& workspace = *current->get();
  const Page page = makePage(workspace, "Harbour notes");
  awaitTask(workspace.saveBlocks().call(paragraph(page, "b1", "the spring tide table")));

  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM blocks WHERE page_uid = '" + page.uid + "'"), "1");
  // The saved body is searchable through the workspace's one chain.
  const auto found = awaitTask(workspace.pageSuggestions().call(QStringLiteral("tide"), ""));
  // The title "Harbour notes" does not contain "tide", so the single hit has to come from the
  // saved block's text.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().title, "Harbour notes");
  // Every lookup of the current workspace is the same one.
  EXPECT_EQ(current->get().get(), &workspace);
  EXPECT_EQ(built, 1);
}

TEST_F(WorkspaceTest, AReplacementDestroysTheOldWorkspaceAndRunsTheDependentsInOrder) {
  testing::LogCapture log;
  std::vector<std::string> ran;
  // The reference to ran lives in the closure, not in the coroutine frame, so the stored closure
  // has to stay alive until its task has finished.
  services->addDependent([&ran](ServiceLocator&) -> QCoro::Task<void> {
    ran.push_back("watch");
    co_return;
  });
  services->addDependent([&ran](ServiceLocator&) -> QCoro::Task<void> {
    ran.push_back("failing");
    throw std::runtime_error("reset failed");
    // Not reached, but it makes the lambda a coroutine. Without it this would be a plain function
    // that throws at the call instead of failing when its task is awaited.
    co_return;
  });
  services->addDependent([&ran](ServiceLocator&) -> QCoro::Task<void> {
    ran.push_back("editors");
    co_return;
  });
  // Held weakly, so that the test itself does not keep the old workspace alive. The temporary from
  // lock() below lasts until the page has been created.
  std::weak_ptr<Workspace> old = current->get();
  const Page page = makePage(*old.lock(), "Kept across");

  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::migrationRetry));

  EXPECT_TRUE(old.expired()) << "the old workspace, its database included, is gone";
  // The throwing dependent neither stops the one after it nor fails the awaited replacement.
  EXPECT_EQ(ran, (std::vector<std::string>{"watch", "failing", "editors"}));
  const auto entries = log.entries();
  // rfind with position 0 matches only at the start of the entry. One of the three dependents
  // threw, so exactly one entry carries the prefix.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.rfind("workspace/", 0) == 0; }),
            1);
  // The new workspace reads the same file over its own connection.
  Workspace& next = *current->get();
  EXPECT_EQ(built, 2);
  const auto found = awaitTask(next.pageSuggestions().call(QStringLiteral("Kept"), ""));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().uid, page.uid);
}

TEST_F(WorkspaceTest, ASaveHeldAcrossAReplacementIsRefusedAndNeverReachesAFile) {
  // What an editor opened before the swap holds: the old workspace's saver.
  Workspace& before = *current->get();
  const Page page = makePage(before, "Draft");
  // The shared pointer to the saver keeps the whole workspace alive, while the plain reference
  // above owns nothing.
  std::shared_ptr<SaveBlocks> heldSave = before.share(before.saveBlocks());
  std::weak_ptr<Workspace> old = current->get();

  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));

  EXPECT_FALSE(old.expired()) << "the held saver keeps its closed workspace";
  // The saver's closed database refuses the write, which the editor's save
  // queue reports as a failed save.
  EXPECT_THROW(awaitTask(heldSave->call(paragraph(page, "late", "typed after the swap"))), StoreWriteFailure);
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM blocks WHERE uid = 'late'"), "0");
  // This was the last owner, so the old workspace is destroyed here. From now on the reference
  // taken at the top is dangling and must not be used.
  heldSave.reset();
  EXPECT_TRUE(old.expired());

  // The new workspace's saver writes the file.
  Workspace& after = *current->get();
  awaitTask(after.saveBlocks().call(paragraph(page, "next", "typed in the new workspace")));
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM blocks WHERE uid = 'next'"), "1");
}

TEST_F(WorkspaceTest, AWorkspaceThatCannotBeBuiltLeavesTheCurrentOneInPlace) {
  std::shared_ptr<Workspace> first = current->get();
  // The return type is written out because a body that only throws would be deduced as void, which
  // does not fit the factory's signature.
  auto failing = std::make_shared<CurrentWorkspace>([] () -> std::shared_ptr<Workspace> {
    throw std::runtime_error("no connection");
  });
  EXPECT_THROW(failing->replace(), std::runtime_error);
  EXPECT_EQ(current->get(), first);
}

TEST_F(WorkspaceTest, SyncBookkeepingIsClearedOnlyAfterASwap) {
  struct Case {
    const char* name;
    DatabaseBoundServices::Reason reason;
    // Keys expected to remain, comma-joined in ascending byte order: "hlcXa" comes before
    // "hlc_last" because X sorts before the underscore.
    std::string metaKeys;
    // Expected row count for the outbox and for the parked table alike, since each is seeded with
    // one row.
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
    // Both cases share one file, so the tables are dropped and seeded again. Of the six keys a
    // swap leaves three: "hl", "cursor" and "settings_seenx", which lacks the colon, are removed.
    cliQuery(file(),
             "DROP TABLE IF EXISTS sync_outbox; DROP TABLE IF EXISTS sync_meta; DROP TABLE IF EXISTS sync_parked;"
             "CREATE TABLE sync_outbox(entity TEXT, uid TEXT); CREATE TABLE sync_parked(id TEXT);"
             "CREATE TABLE sync_meta(key TEXT PRIMARY KEY, value TEXT);"
             "INSERT INTO sync_outbox VALUES ('pages','p1'); INSERT INTO sync_parked VALUES ('x');"
             "INSERT INTO sync_meta VALUES ('hlc_last','1'),('hlcXa','2'),('settings_seen:abc','3'),"
             "('settings_seenx','4'),('cursor','5'),('hl','6');");
    awaitTask(services->reinitialise(c.reason));
    // Makes one round trip through the new workspace's database before the file is read from
    // outside.
    awaitTask(current->get()->database().run([](SqlSession& session) { session.select("SELECT 1"); }));
    // The inner query sorts first, because group_concat joins the keys in the order in which it
    // meets the rows.
    EXPECT_EQ(cliScalar(file(), "SELECT group_concat(key, ',') FROM (SELECT key FROM sync_meta ORDER BY key)"),
              c.metaKeys);
    EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_outbox"), c.outboxRows);
    EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_parked"), c.outboxRows);
  }
}

TEST_F(WorkspaceTest, AFailingBookkeepingStatementIsSkippedAndTheNextRuns) {
  // The trigger aborts each delete on sync_parked, so that one statement fails while the other
  // tables can still be cleared. The parked row stays, the outbox is emptied, "cursor" goes, and
  // the replacement still completes without throwing.
  cliQuery(file(),
           "CREATE TABLE sync_outbox(entity TEXT, uid TEXT); CREATE TABLE sync_parked(id TEXT);"
           "CREATE TABLE sync_meta(key TEXT PRIMARY KEY, value TEXT);"
           "INSERT INTO sync_outbox VALUES ('pages','p1'); INSERT INTO sync_parked VALUES ('x');"
           "INSERT INTO sync_meta VALUES ('cursor','5'),('hlc_last','1');"
           "CREATE TRIGGER kept BEFORE DELETE ON sync_parked BEGIN SELECT RAISE(ABORT, 'kept'); END;");
  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));
  awaitTask(current->get()->database().run([](SqlSession& session) { session.select("SELECT 1"); }));
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_outbox"), "0");
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_parked"), "1");
  EXPECT_EQ(cliScalar(file(), "SELECT group_concat(key, ',') FROM sync_meta"), "hlc_last");
}

TEST_F(WorkspaceTest, SyncResetWithoutSyncTablesDoesNothing) {
  awaitTask(services->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));
  // The escape makes the underscore literal, so only names that really start with "sync_" count.
  // The tombstone table is excluded because it belongs to the store's own schema. A result of 0
  // also shows that the reset creates no tables.
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'sync\\_%' ESCAPE '\\' "
                              "AND name <> 'sync_tombstones'"),
            "0");
}

}  // namespace
}  // namespace vellumo
