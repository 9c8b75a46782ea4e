// The database probe and the file counts on real SQLite files.
#include <gtest/gtest.h>

#include <fstream>

#include "store/engine/app_database.h"
#include "store/engine/schema.h"
#include "store/swap/database_probe.h"
#include "store/sqlite_cli.h"
#include "store/swap/storage_counts.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::awaitTask;
using testing::cliQuery;
using testing::cliScalar;
using testing::fileBytes;

class StorageChecksTest : public ::testing::Test {
 protected:
  fs::path file() { return temp / "backup.sqlite"; }
  testing::TempFolder temp;
};

TEST_F(StorageChecksTest, ProbeUpgradesAnOlderFileAndClosesIt) {
  testing::buildFixture("v2", file());
  awaitTask(DatabaseProbe::check(file()));
  EXPECT_EQ(cliScalar(file(), "PRAGMA user_version"), "4");
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sqlite_master WHERE name = 'relation_links'"), "1");
  // A restored file is probed this way: its word table of the older form is
  // rebuilt in the current one, its rows kept.
  EXPECT_EQ(cliScalar(file(), "SELECT substr(sql, instr(sql, ' USING ') + 7) FROM sqlite_master WHERE name = 'search_words'"),
            Schema::searchWords().module);
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM search_words"), cliScalar(file(), "SELECT count(*) FROM search_rows"));
  // Closed: the engine left no side files behind.
  EXPECT_FALSE(fs::exists(file().string() + "-wal"));
}

TEST_F(StorageChecksTest, ProbeOfAFileThatIsNoDatabaseFailsAndLeavesItAlone) {
  {
    std::ofstream out(file(), std::ios::binary);
    out << std::string(4096, 'x');
  }
  EXPECT_ANY_THROW(awaitTask(DatabaseProbe::check(file())));
  EXPECT_EQ(fileBytes(file()), std::string(4096, 'x'));
  EXPECT_FALSE(fs::exists(file().string() + "-wal"));
  EXPECT_FALSE(fs::exists(file().string() + "-journal"));
}

TEST_F(StorageChecksTest, CountsOfARealFile) {
  // A new database: every count is zero.
  {
    auto database = AppDatabase::openInBackground(file());
    awaitTask(database->run([](SqlSession& session) { session.select("SELECT 1"); }));
    awaitTask(database->closeQuietly());
  }
  EXPECT_EQ(awaitTask(StorageCounts::loadFile(file())), BackupCounts{});

  // Only the columns the counts read; trashed rows count like the others.
  const fs::path small = temp / "small.sqlite";
  cliQuery(small,
           "CREATE TABLE pages(uid TEXT, kind TEXT, collection_uid TEXT, trashed_at INTEGER);"
           "CREATE TABLE blocks(uid TEXT);"
           "CREATE TABLE attachments(uid TEXT, sha256 TEXT, ext TEXT);"
           "INSERT INTO pages VALUES ('p1','page',NULL,NULL),('p2','page',NULL,5),"
           "('c1','collection',NULL,NULL),('e1','page','c1',NULL),('e2','page','c1',7);"
           "INSERT INTO blocks VALUES ('b1'),('b2'),('b3');"
           "INSERT INTO attachments VALUES ('a1','aa','png'),('a2','aa','png'),('a3','aa','jpg'),('a4','bb','png');");
  EXPECT_EQ(awaitTask(StorageCounts::loadFile(small)), (BackupCounts{2, 1, 2, 3, 3}));
}

TEST_F(StorageChecksTest, CountsFailWithoutATableOrAValue) {
  cliQuery(file(), "CREATE TABLE pages(uid TEXT, kind TEXT, collection_uid TEXT);");
  EXPECT_ANY_THROW(awaitTask(StorageCounts::loadFile(file())));
  EXPECT_ANY_THROW(awaitTask(StorageCounts::loadFile(temp / "missing.sqlite")));
  EXPECT_FALSE(fs::exists(temp / "missing.sqlite"));
  // A select that gives no row, or a NULL, is a failure too.
  EXPECT_ANY_THROW(StorageCounts::load([](const std::string&) { return SqlRows{}; }));
  auto names = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"n"});
  EXPECT_ANY_THROW(StorageCounts::load([&](const std::string&) {
    return SqlRows{SqlRow(names, {SqlNull{}})};
  }));
}

}  // namespace
}  // namespace vellumo
