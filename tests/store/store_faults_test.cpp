// The store under I/O faults: a VFS of the tests' own fails writes, syncs
// and opens on command and fills the disk at a chosen byte. Every write path
// must fail with a clear error, leave the database intact and keep the log
// entry; the opener must name the storage problem; the transaction layer
// must cope with the engine rolling a transaction back on its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "log/app_folders.h"
#include "store/engine/database_opener.h"
#include "store/engine/schema.h"
#include "store/engine/sqlite_exception.h"
#include "store/fault_vfs.h"
#include "store/pages/create_page.h"
#include "store/pages/page_repository.h"
#include "store/sqlite_cli.h"
#include "store/write/app_failure.h"
#include "store/write/save_blocks.h"
#include "store/write_path_fixture.h"

namespace vellumo::testing {
namespace {

class StoreFaultsTest : public WritePathTest {
 protected:
  void SetUp() override {
    FaultVfs::install();
    WritePathTest::SetUp();
    stamps = std::make_unique<HlcSource>(sink);
    pages = std::make_unique<PageRepository>(*context, *stamps, clock);
    // The real log file, written outside the database.
    fileLog = std::make_shared<FileLogSink>(folders);
    DiagnosticLog::attachSink(fileLog);
    makePage("Kept");
  }
  void TearDown() override {
    FaultVfs::reset();
    WritePathTest::TearDown();
    FaultVfs::uninstall();
  }
  Page makePage(const std::string& title) {
    return awaitTask(CreatePage(*pages, *unitOfWork).call(std::nullopt, title));
  }
  std::string logText() {
    fileLog->flush();
    std::ifstream in(fileLog->file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::shared_ptr<AppFolders> folders = std::make_shared<AppFolders>(temp.path() / "support");
  std::shared_ptr<FileLogSink> fileLog;
  std::unique_ptr<HlcSource> stamps;
  std::unique_ptr<PageRepository> pages;
};

// Each fault fails the write as "write" after logging its engine code; once
// it is gone the database holds exactly what was committed and checks out.
TEST_F(StoreFaultsTest, EveryFaultOfAWriteIsAClearFailureAndLosesNothingCommitted) {
  struct Case {
    const char* name;
    std::function<void()> inject;
    const char* logged;  // the start of the logged code
  };
  const std::string dbName = file().filename().string();
  const std::vector<Case> cases = {
      {"write fails", [dbName] { FaultVfs::failWrites(dbName); }, "\"sqlite:778\""},
      {"sync fails", [dbName] { FaultVfs::failSyncs(dbName); }, "\"sqlite:1034\""},
      {"disk full at once", [] { FaultVfs::fillDiskAfter(0); }, "\"sqlite:13\""},
      {"disk full mid-write", [] { FaultVfs::fillDiskAfter(6000); }, "\"sqlite:13\""},
  };
  int kept = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.inject();
    EXPECT_THROW(
        awaitTask(unitOfWork->runLabelled("pages", [this](SqlSession& s) {
          for (int i = 0; i < 50; ++i) pages->create(s, {.kind = PageKind::page, .title = std::string(400, 'x')});
        })),
        StoreWriteFailure);
    EXPECT_GT(FaultVfs::failedWrites() + (std::string(c.name) == "sync fails" ? 1 : 0), 0);
    FaultVfs::reset();
    EXPECT_NE(logText().find(std::string(R"("area":"pages")")), std::string::npos);
    EXPECT_NE(logText().find(c.logged), std::string::npos) << logText();
    // Still usable, and nothing of the failed unit is there.
    makePage("After");
    ++kept;
    EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), kept);
    EXPECT_EQ(cliScalar(file(), "PRAGMA integrity_check"), "ok");
    fileLog->clear();
  }
}

// The engine rolls the whole transaction back on a full disk. The levels
// above the failed one skip their savepoint statements (no spurious entry),
// and nothing run afterwards in the same transaction commits on its own.
TEST_F(StoreFaultsTest, AnEngineRollbackRefusesTheRestOfTheTransaction) {
  run([](SqlSession& s) { s.execute("PRAGMA cache_size = 2"); });
  log->clear();
  DiagnosticLog::attachSink(log);
  const auto outcome = run([](SqlSession& s) {
    std::string after;
    try {
      s.transaction([&](SqlSession& outer) {
        outer.execute("INSERT INTO meta (\"key\", value) VALUES ('before', '1')");
        try {
          outer.transaction([](SqlSession& inner) {
            FaultVfs::fillDiskAfter(0);
            inner.execute("CREATE TABLE big(b BLOB)");
            for (int i = 0; i < 64; ++i) inner.execute("INSERT INTO big VALUES (randomblob(65536))");
          });
        } catch (const SqliteException& error) {
          after += "inner:" + std::to_string(error.primaryCode());
        }
        FaultVfs::reset();
        try {
          outer.execute("INSERT INTO meta (\"key\", value) VALUES ('after', '1')");
        } catch (const SqliteException& error) {
          after += " refused:" + std::to_string(error.extendedCode());
        }
      });
    } catch (const SqliteException& error) {
      after += " outer:" + std::to_string(error.extendedCode());
    }
    return after;
  });
  EXPECT_EQ(outcome, "inner:13 refused:516 outer:516");
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta WHERE \"key\" IN ('before', 'after')"), 0);
  for (const std::string& entry : log->entries()) EXPECT_NE(entry, "store/sqlite:1");
  // The session works again once the outermost level has unwound.
  run([](SqlSession& s) { s.transaction([](SqlSession& t) { t.execute("INSERT INTO meta VALUES ('later', '1')"); }); });
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta WHERE \"key\" = 'later'"), 1);
}

// A watch whose run failed runs again after the next job, whatever that job
// changed.
TEST_F(StoreFaultsTest, AFailedWatchRunsAgainAfterTheNextJob) {
  std::vector<std::size_t> results;
  // The tables it names do not matter: no change to them comes.
  WatchSubscription watch = db->watch<std::size_t>(
      {Schema::meta()}, [](SqlSession& s) { return s.select("SELECT * FROM later").size(); },
      [&](std::size_t rows) { results.push_back(rows); }, [](std::exception_ptr) {});
  run([](SqlSession& s) { s.select("SELECT 1"); });
  QCoreApplication::processEvents();
  EXPECT_TRUE(results.empty());
  // Creating the table changes no rows of it, yet the watch now succeeds.
  run([](SqlSession& s) { s.execute("CREATE TABLE later(x)"); });
  run([](SqlSession& s) { s.select("SELECT 1"); });
  QElapsedTimer waited;
  waited.start();
  while (results.empty() && waited.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_EQ(results, std::vector<std::size_t>{0});
}

// The opener names what is wrong with the storage, and a file the engine
// can only read is found before the user types.
TEST_F(StoreFaultsTest, OpenFaultsAreToldApart) {
  awaitTask(db->closeQuietly());
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> inject;
    DatabaseOpenFailure expected;
    bool existing = true;
  };
  const std::vector<Case> cases = {
      {"cannot open", [](const std::string& path) { FaultVfs::failOpens(path); }, DatabaseOpenFailure::cannotOpen},
      {"read-only", [](const std::string& path) { FaultVfs::openReadOnly(path); }, DatabaseOpenFailure::readOnly},
      {"no space for a new file", [](const std::string&) { FaultVfs::fillDiskAfter(0); }, DatabaseOpenFailure::noSpace,
       false},
      // A full disk that the engine meets outside a write of the file: the
      // log's shared index that cannot grow, and other I/O and open errors
      // whose system error says there is no space.
      {"no room for the log's shared index",
       [](const std::string&) { FaultVfs::failSharedMemoryGrowth(SQLITE_IOERR_SHMSIZE, ENOSPC); },
       DatabaseOpenFailure::noSpace},
      {"an I/O error for want of space",
       [](const std::string&) { FaultVfs::failSharedMemoryGrowth(SQLITE_IOERR_SHMMAP, ENOSPC); },
       DatabaseOpenFailure::noSpace},
      {"an I/O error of a failing disk",
       [](const std::string&) { FaultVfs::failSharedMemoryGrowth(SQLITE_IOERR_SHMMAP, EIO); },
       DatabaseOpenFailure::cannotOpen},
      {"no space to open the file", [](const std::string& path) { FaultVfs::failOpens(path, ENOSPC); },
       DatabaseOpenFailure::noSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFolders where(temp.path() / c.name);
    auto database = AppDatabase::connect(where);
    if (c.existing) {
      // An existing, healthy file.
      awaitTask(database->run([](SqlSession& s) { s.select("SELECT 1"); }));
      awaitTask(database->closeQuietly());
      database = AppDatabase::connect(where);
    }
    c.inject(database->file().filename().string());
    DatabaseOpener opener(*database, where, clock);
    const DatabaseOpenResult result = awaitTask(opener.call());
    FaultVfs::reset();
    EXPECT_EQ(result, DatabaseOpenResult::failedWith(c.expected));
    awaitTask(database->closeQuietly());
  }
  db = AppDatabase::openInBackground(file());
}

}  // namespace
}  // namespace vellumo::testing
