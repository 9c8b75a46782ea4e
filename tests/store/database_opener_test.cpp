// The staged opener: temporary folder, safety copies and the open probe.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <sqlite3.h>

#include <fstream>
#include <mutex>

#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "store/engine/app_database.h"
#include "store/engine/database_copies.h"
#include "store/engine/database_opener.h"
#include "store/engine/sqlite_connection.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/recording_log_sink.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::cliScalar;

void touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

class DatabaseOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = std::make_shared<testing::RecordingLogSink>();
    DiagnosticLog::attachSink(sink);
  }
  void TearDown() override { DiagnosticLog::attachSink(nullptr); }

  std::filesystem::path databaseFile() { return temp / AppDatabase::kFileName; }
  DatabaseOpenResult openStaged() {
    auto db = AppDatabase::connect(folders);
    DatabaseOpener opener(*db, folders, clock);
    const auto result = awaitTask(opener.call());
    awaitTask(db->closeQuietly());
    return result;
  }
  std::vector<std::string> safetyFiles() {
    std::vector<std::string> names;
    if (!std::filesystem::exists(temp / "safety")) return names;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "safety")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempFolder temp;
  AppFolders folders{temp.path()};
  testing::ManualClock clock;  // 2026-01-15 12:00:00 UTC
  std::shared_ptr<testing::RecordingLogSink> sink;
};

TEST_F(DatabaseOpenerTest, NewDatabaseIsCreatedWithoutCopyOrTemporaryFolder) {
  EXPECT_EQ(openStaged(), DatabaseOpenResult::readyResult());
  EXPECT_EQ(cliScalar(databaseFile(), "PRAGMA user_version"), "4");
  // No copy is needed, so no safety folder is made.
  EXPECT_FALSE(std::filesystem::exists(temp / "safety"));
  EXPECT_FALSE(std::filesystem::exists(temp / "tmp"));
  EXPECT_TRUE(sink->entries().empty());
}

TEST_F(DatabaseOpenerTest, TemporaryFolderIsEmptiedAndLoggedOnce) {
  std::filesystem::create_directories(temp / "tmp" / "sub" / "deeper");
  touch(temp / "tmp" / "a");
  touch(temp / "tmp" / "b");
  touch(temp / "tmp" / "sub" / "deeper" / "c");
  EXPECT_TRUE(openStaged().ready);
  EXPECT_TRUE(std::filesystem::is_empty(temp / "tmp"));
  EXPECT_EQ(sink->entries(), std::vector<std::string>{"splash/tmp_cleared"});
}

TEST_F(DatabaseOpenerTest, OlderFileGetsASafetyCopyThenIsUpgraded) {
  testing::buildFixture("v2", databaseFile());
  EXPECT_TRUE(openStaged().ready);
  EXPECT_EQ(safetyFiles(), std::vector<std::string>{"vellumo-2-4-20260115120000.sqlite"});
  const auto copy = temp / "safety" / "vellumo-2-4-20260115120000.sqlite";
  EXPECT_EQ(cliScalar(copy, "PRAGMA user_version"), "2");
  EXPECT_EQ(cliScalar(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(cliScalar(copy, "SELECT count(*) FROM pages"), "3");
  EXPECT_EQ(cliScalar(databaseFile(), "PRAGMA user_version"), "4");
  EXPECT_EQ(cliScalar(databaseFile(), "PRAGMA integrity_check"), "ok");
  // The file lacked an index of this build, which is added, its word table
  // had the older form and is rebuilt after the upgrade, and it gains the
  // tables of short CJK pieces and of titles.
  EXPECT_EQ(sink->entries(),
            (std::vector<std::string>{"splash/safety_copy", "store/indexes_added", "store/search_words_rebuilt",
                                      "store/search_shorts_added", "store/search_titles_added"}));
}

TEST_F(DatabaseOpenerTest, PruningKeepsTheTwoNewestCopiesAndNothingElseIsTouched) {
  std::filesystem::create_directories(temp / "safety" / "vellumo-1-4-20000101000000.sqlite");
  testing::buildFixture("v1", temp / "safety" / "vellumo-1-4-20240101000000.sqlite");
  testing::buildFixture("v3", temp / "safety" / "vellumo-3-4-20250101000000.sqlite");
  testing::buildFixture("v2", temp / "safety" / "vellumo-2-4-20230101000000.sqlite");
  // Named like the newest copy but no database: it neither counts nor goes.
  for (const char* name : {"vellumo-3-4-20251231000000.sqlite", "notes.sqlite", "vellumo-backup.txt"}) {
    touch(temp / "safety" / name);
  }
  testing::buildFixture("v3", databaseFile());
  EXPECT_TRUE(openStaged().ready);
  EXPECT_EQ(safetyFiles(), (std::vector<std::string>{"notes.sqlite", "vellumo-1-4-20000101000000.sqlite",
                                                     "vellumo-3-4-20250101000000.sqlite",
                                                     "vellumo-3-4-20251231000000.sqlite",
                                                     "vellumo-3-4-20260115120000.sqlite", "vellumo-backup.txt"}));
}

TEST_F(DatabaseOpenerTest, FailedUpgradeIsAMigrationFailureAndKeepsTheCopyAndTheFile) {
  testing::buildFixture("v1_without_relation_links", databaseFile());
  const std::string before = testing::fileBytes(databaseFile());
  EXPECT_EQ(openStaged(), DatabaseOpenResult::failed());
  EXPECT_TRUE(testing::fileBytes(databaseFile()) == before) << "the file changed";
  EXPECT_EQ(safetyFiles(), std::vector<std::string>{"vellumo-1-4-20260115120000.sqlite"});
  EXPECT_EQ(sink->entries(), (std::vector<std::string>{"splash/safety_copy", "splash/sqlite:1"}));
}

TEST_F(DatabaseOpenerTest, NewerFileIsReportedAsSuchWithoutCopy) {
  testing::buildFixture("v5", databaseFile());
  const std::string before = testing::fileBytes(databaseFile());
  EXPECT_EQ(openStaged(), DatabaseOpenResult::failed(true));
  EXPECT_TRUE(safetyFiles().empty());
  EXPECT_TRUE(testing::fileBytes(databaseFile()) == before) << "the file changed";
  EXPECT_EQ(sink->entries(), std::vector<std::string>{"splash/newer_schema"});
}

TEST_F(DatabaseOpenerTest, FailedCopyStopsBeforeTheDatabaseIsOpened) {
  testing::buildFixture("v2", databaseFile());
  touch(temp / "safety");  // a file where the folder should be
  EXPECT_EQ(openStaged(), DatabaseOpenResult::failedWith(DatabaseOpenFailure::cannotOpen));
  EXPECT_EQ(cliScalar(databaseFile(), "PRAGMA user_version"), "2");
  ASSERT_EQ(sink->entries().size(), 1u);
  EXPECT_TRUE(sink->entries()[0].starts_with("migration/fs:")) << sink->entries()[0];
}

TEST(DatabaseCopiesTest, NamesCarryTheVersionsAndTheUtcStamp) {
  using namespace std::chrono;
  const auto time = sys_days(year(2024) / 3 / 9) + hours(7) + minutes(5) + seconds(2) + milliseconds(999);
  EXPECT_EQ(DatabaseCopies::fileName(2, time), "vellumo-2-4-20240309070502.sqlite");
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

// Each storage problem at open is its own result, never a migration
// failure, and the file is left as it was.
TEST_F(DatabaseOpenerTest, StorageProblemsAtOpenAreToldApart) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    DatabaseOpenFailure expected;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const std::filesystem::path& f) { std::ofstream(f) << std::string(8192, 'n'); },
       DatabaseOpenFailure::damaged},
      {"truncated", [](const std::filesystem::path& f) {
         testing::buildFixture("v4_like", f);
         std::filesystem::resize_file(f, 1000);
       },
       DatabaseOpenFailure::damaged},
      {"a folder in its place", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); },
       DatabaseOpenFailure::cannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(databaseFile());
    c.prepare(databaseFile());
    const bool folder = std::filesystem::is_directory(databaseFile());
    const std::string before = folder ? "" : testing::fileBytes(databaseFile());
    const DatabaseOpenResult result = openStaged();
    EXPECT_EQ(result, DatabaseOpenResult::failedWith(c.expected));
    EXPECT_TRUE(result.migrationFailed);
    if (!folder) {
      EXPECT_TRUE(testing::fileBytes(databaseFile()) == before) << "the file changed";
    }
  }
}

// Another program that reads the file (the sqlite3 tool, a backup) can
// hold it locked for a moment, as the first connection after the last one
// closed does while it takes the log up again: the open waits for it
// instead of reporting a failed update. Held for longer than a connection
// waits, the file cannot be opened; no update failed.
TEST_F(DatabaseOpenerTest, AFileLockedByAnotherProgramOpensOnceItIsFree) {
  ASSERT_EQ(openStaged(), DatabaseOpenResult::readyResult());
  struct Case {
    const char* name;
    std::chrono::milliseconds held;
    DatabaseOpenResult expected;
  };
  const Case cases[] = {
      {"for a moment", std::chrono::milliseconds(400), DatabaseOpenResult::readyResult()},
      {"for longer than the wait", std::chrono::milliseconds(SqliteConnection::kBusyTimeoutMs + 1500),
       DatabaseOpenResult::failedWith(DatabaseOpenFailure::cannotOpen)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<void> locked;
    std::thread other([file = databaseFile(), held = c.held, &locked] {
      sqlite3* db = nullptr;
      sqlite3_open(file.string().c_str(), &db);
      const int rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
      locked.set_value();
      if (rc == SQLITE_OK) std::this_thread::sleep_for(held);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    });
    locked.get_future().wait();
    const DatabaseOpenResult result = openStaged();
    other.join();
    EXPECT_EQ(result, c.expected);
  }
}

// A copy killed while it is written leaves nothing that counts as a copy;
// the next start clears what it left and makes a complete one.
TEST_F(DatabaseOpenerTest, AKillDuringTheSafetyCopyLeavesNoCopy) {
  const auto safety = temp / "safety";
  std::filesystem::create_directories(safety);
  testing::buildFixture("v2", databaseFile());
  testing::cliQuery(databaseFile(),
                    "CREATE TABLE filler(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                    "WHERE i < 96) INSERT INTO filler SELECT randomblob(1048576) FROM n");
  testing::buildFixture("v1", safety / "vellumo-1-4-20240101000000.sqlite");
  testing::buildFixture("v1", safety / "vellumo-1-4-20250101000000.sqlite");
  int killedWhileCopying = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        DatabaseOpener::safetyCopy(databaseFile(), clock.now(), safety);
      } catch (...) {
      }
      ::_exit(0);
    }
    // Killed as soon as the copy has started to grow.
    QElapsedTimer waited;
    waited.start();
    bool growing = false;
    while (!growing && waited.elapsed() < 10000) {
      for (const auto& entry : std::filesystem::directory_iterator(safety)) {
        std::error_code ignored;
        if (entry.path().filename().string().find("20260115") != std::string::npos &&
            std::filesystem::file_size(entry.path(), ignored) > 0) {
          growing = true;
        }
      }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) {
      // The copy finished first: start over from the two older copies.
      std::filesystem::remove(safety / "vellumo-2-4-20260115120000.sqlite");
      if (!std::filesystem::exists(safety / "vellumo-1-4-20240101000000.sqlite"))
        testing::buildFixture("v1", safety / "vellumo-1-4-20240101000000.sqlite");
      continue;
    }
    ++killedWhileCopying;
    // What the kill left does not count as a copy, and evicted none.
    EXPECT_FALSE(std::filesystem::exists(safety / "vellumo-2-4-20260115120000.sqlite"));
    for (const std::string& name : safetyFiles()) {
      if (name.ends_with(".sqlite")) {
        EXPECT_TRUE(DatabaseCopies::isCopy(safety / name)) << name;
      }
    }
    EXPECT_TRUE(std::filesystem::exists(safety / "vellumo-1-4-20240101000000.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(safety / "vellumo-1-4-20250101000000.sqlite"));
  }
  EXPECT_GT(killedWhileCopying, 0);

  EXPECT_TRUE(openStaged().ready);
  EXPECT_EQ(safetyFiles(), (std::vector<std::string>{"vellumo-1-4-20250101000000.sqlite",
                                                     "vellumo-2-4-20260115120000.sqlite"}));
  EXPECT_TRUE(DatabaseCopies::isCopy(safety / "vellumo-2-4-20260115120000.sqlite"));
}

}  // namespace
}  // namespace vellumo
