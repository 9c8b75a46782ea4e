// The undo copy of the live workspace, written from an open database while
// it runs: a sound archive (checked with unzip) that holds the database's
// rows and the stored files, and nothing left behind after a cancel.
#include <gtest/gtest.h>

#include "backup/backup_archive.h"
#include "backup/backup_exception.h"
#include "backup/cancel_token.h"
#include "backup/undo_copy_writer.h"
#include "restore_test_tools.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

class UndoCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = testing::attachmentsOf({{"a stored picture", ".png"}, {"a stored file", ""}}, root_.path());
    for (const auto& [name, content] : files_) testing::writeBytes(root_ / "attachments" / name, content);
    // Not an attachment: a name outside the format's rule.
    testing::writeBytes(root_ / "attachments" / "partial.tmp", "half an import");
    fs::create_directories(root_ / "undo");
    database_ = AppDatabase::openInBackground(root_ / "live.sqlite");
    testing::awaitTask(database_->run([](SqlSession& session) {
      session.execute(
          "INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
          "VALUES ('p1', 'page', 'Kept', 'a0', 1, 1, 1, 'h')");
    }));
  }
  void TearDown() override { testing::awaitTask(database_->closeQuietly()); }

  QCoro::Task<fs::path> write(CancelToken& cancel) {
    return UndoCopyWriter::write(*database_, root_ / "attachments", root_ / "undo", cancel, {},
                                 BackupManifest::Time(std::chrono::microseconds(1768478400000000)));
  }

  testing::TempFolder root_;
  testing::AttachmentFiles files_;
  std::unique_ptr<AppDatabase> database_;
};

TEST_F(UndoCopy, HoldsTheRowsAndTheStoredFiles) {
  CancelToken cancel;
  const fs::path archive = testing::awaitTask(write(cancel));
  const auto check = testing::runTool("unzip", {"-t", testing::pathArg(archive)});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  const BackupManifest manifest = BackupArchive::readManifest(archive);
  EXPECT_EQ(manifest.counts.pages, 1);
  EXPECT_EQ(manifest.attachments.size(), files_.size());
  EXPECT_EQ(manifest.appPlatform, "linux");
  // Only the archive is left in the folder: the database copy is gone.
  EXPECT_EQ(testing::filesUnder(root_ / "undo"), std::vector<std::string>{archive.filename().string()});
  testing::runTool("unzip", {"-q", testing::pathArg(archive), "-d", testing::pathArg(root_ / "out")});
  EXPECT_EQ(testing::sqliteValue(root_ / "out" / "vellumo.sqlite", "SELECT title FROM pages"), "Kept");
}

TEST_F(UndoCopy, ACancelLeavesNoFile) {
  CancelToken cancel;
  cancel.cancel();
  try {
    testing::awaitTask(write(cancel));
    ADD_FAILURE() << "written although cancelled";
  } catch (const BackupException& e) {
    EXPECT_EQ(e.problem(), BackupProblem::cancelled);
  }
  EXPECT_EQ(testing::filesUnder(root_ / "undo"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vellumo
