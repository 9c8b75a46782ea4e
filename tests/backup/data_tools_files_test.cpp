/*
 * Checks the parts of the data tools that work on plain files, without a window or an open
 * database: the erase work, the storage sizes and the overview. Each test lays out small files in
 * a temporary support folder, runs one operation and compares the files, preferences or numbers
 * left behind. The operations are tasks, which awaitTask() runs to their end before anything is
 * compared.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backup/data_tools_erase.h"
#include "backup/data_tools_overview.h"
#include "backup_test_tools.h"
#include "log/app_folders.h"
#include "log/file_log_sink.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/temp_folder.h"

namespace vellumo::testing {
namespace {

class DataToolsFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path support() const { return temp.path(); }
  TempFolder temp;
};

// Fills each place the erase must empty, plus a folder under tmp that it must leave alone.
TEST_F(DataToolsFilesTest, EraseAllEmptiesTheWorkspaceAndKeepsThePreferencesOfTheComputer) {
  for (const char* file : {"vellumo.sqlite", "vellumo.sqlite-wal", "vellumo.sqlite-shm", "vellumo.sqlite-journal",
                           "attachments/aa.png", "thumbs/aa-256.png", "safety/vellumo-3-4-20260101090000.sqlite",
                           "safety/restore-undo-20260101090000.zip", "tmp/backup-1/keep.zip"})
    writeBytes(support() / file, "data");
  std::filesystem::create_directories(support() / "attachments" / "nested");
  auto folders = std::make_shared<AppFolders>(support());
  auto logSink = std::make_shared<FileLogSink>(folders);
  logSink->enqueue("{\"area\":\"test\"}");
  // Flushed so that the log file really exists before the erase; otherwise its absence afterwards
  // would prove nothing.
  logSink->flush();
  ASSERT_TRUE(std::filesystem::exists(logSink->file()));

  FakePreferenceStore prefs;
  // Gives each key tied to the workspace a value, so one that the erase forgets stays in the map
  // and fails the comparison below.
  for (const std::string_view key : EraseAllWork::kDeviceLocalKeys) prefs.values[std::string(key)] = "1";
  prefs.values["theme_mode"] = "ThemeMode.dark";
  prefs.values["app_language"] = "AppLanguage.deutsch";
  prefs.values["app_lock_enabled"] = "false";

  EraseAllWork work(support(), prefs, logSink);
  awaitTask(work.run());

  // The database's side files go along with it. The emptied folders themselves must remain, as the
  // next check shows.
  EXPECT_EQ(filesUnder(support()), std::vector<std::string>{"tmp/backup-1/keep.zip"});
  for (const char* folder : {"attachments", "thumbs", "safety"})
    EXPECT_TRUE(std::filesystem::is_directory(support() / folder)) << folder;
  EXPECT_FALSE(std::filesystem::exists(logSink->file()));
  EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"app_language", "AppLanguage.deutsch"},
                                                               {"app_lock_enabled", "false"},
                                                               {"theme_mode", "ThemeMode.dark"}}));
}

// Missing files and folders are no error, so an erase can run on a folder that has nothing in it.
TEST_F(DataToolsFilesTest, EraseAllOfAnEmptyFolderSucceeds) {
  FakePreferenceStore prefs;
  EraseAllWork work(support(), prefs, nullptr);
  awaitTask(work.run());
  EXPECT_TRUE(filesUnder(support()).empty());
}

TEST_F(DataToolsFilesTest, StorageSizesCountTheDatabaseItsLogAndTheAttachments) {
  EXPECT_EQ(DataOverviewLoader::storageSizesNow(support()), StorageSizes{});
  writeBytes(support() / "vellumo.sqlite", std::string(4096, 'd'));
  writeBytes(support() / "vellumo.sqlite-wal", std::string(100, 'w'));
  writeBytes(support() / "vellumo.sqlite-journal", std::string(7, 'j'));  // not counted
  writeBytes(support() / "attachments" / "a.png", std::string(10, 'a'));
  writeBytes(support() / "attachments" / "nested" / "b.png", std::string(20, 'b'));  // not counted
  // 4096 for the database and 100 for its write-ahead log make 4196. The attachments give 10,
  // because the 20 bytes in the nested folder are left out.
  EXPECT_EQ(DataOverviewLoader::storageSizesNow(support()), (StorageSizes{4196, 10}));
}

TEST_F(DataToolsFilesTest, StorageSizesOfTwentyThousandFilesLeaveTheEventLoopFree) {
  std::filesystem::create_directories(support() / "attachments");
  for (int i = 0; i < 20000; ++i) std::ofstream(support() / "attachments" / (std::to_string(i) + ".bin")) << "abc";
  int turns = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { ++turns; });
  // An interval of 0 fires on each turn of the event loop, so the counter stays at 0 if the
  // listing blocks this thread.
  ticking.start(0);
  const StorageSizes sizes = awaitTask(DataOverviewLoader::storageSizes(support()));
  // 20000 files of 3 bytes each.
  EXPECT_EQ(sizes.attachmentsBytes, 60000);
  // The listing ran elsewhere: the UI thread went on turning meanwhile.
  EXPECT_GT(turns, 0);
}

TEST_F(DataToolsFilesTest, OverviewAsksEachReaderInTurn) {
  writeBytes(support() / "vellumo.sqlite", std::string(10, 'd'));
  std::vector<std::string> asked;
  DataOverviewLoader::Readers readers;
  // This coroutine uses its captures, so the closure has to outlive it; readers keeps it until the
  // load is over.
  readers.lastBackupAt = [&]() -> QCoro::Task<std::optional<Clock::TimePoint>> {
    asked.push_back("last");
    co_return Clock::TimePoint(std::chrono::milliseconds(5));
  };
  readers.reminderEnabled = [&]() -> QCoro::Task<bool> {
    asked.push_back("reminder");
    co_return true;
  };
  readers.newestUndoAt = [&]() -> QCoro::Task<std::optional<Clock::TimePoint>> {
    asked.push_back("undo");
    co_return std::nullopt;
  };
  const DataOverview overview = awaitTask(DataOverviewLoader::load(support(), readers));
  EXPECT_EQ(asked, (std::vector<std::string>{"last", "reminder", "undo"}));
  // The 10 bytes are the database alone; the missing attachments folder counts as 0.
  EXPECT_EQ(overview, (DataOverview{Clock::TimePoint(std::chrono::milliseconds(5)), true, std::nullopt, {10, 0}}));
}

}  // namespace
}  // namespace vellumo::testing
