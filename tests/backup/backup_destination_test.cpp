/*
 * Exercises moving a finished backup over the file the user kept before, within one volume and
 * across two. The fixture lays out a new file and an old one, and the move runs with the system's
 * steps or with replacements that throw, so a second volume or a full disk is played on an
 * ordinary folder. Afterwards the tests read the folder back, since the promise is about what is
 * left there: the new backup whole, or the old one untouched with no partial copy beside it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_destination.h"
#include "backup_test_tools.h"
#include "log/coded_error.h"
#include "page_cache.h"
#include "support/temp_folder.h"

namespace vellumo::testing {
namespace {

class BackupDestinationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 MiB and 17 bytes, so the size is no multiple of 1 MiB and a chunked copy has to end with a
    // short piece.
    writeBytes(source, std::string(3 * (1 << 20) + 17, 'n'));
    writeBytes(destination, "the user's previous backup");
  }
  // Renames like the system, except the calls the test makes fail.
  BackupDestination::Steps failingRenames(std::vector<bool> fails) {
    BackupDestination::Steps steps = BackupDestination::systemSteps();
    // The real rename is copied out before the field is replaced, so the lambda below can still
    // reach it.
    auto system = steps.rename;
    steps.rename = [this, fails, system](const std::filesystem::path& from, const std::filesystem::path& to) {
      // The count lives in the fixture and runs on across moves. With {true} call 0 is refused and
      // call 1 reaches the system, as do calls past the end of the list.
      const std::size_t call = renames++;
      // EXDEV is what the system's rename gives between two file systems, the error that makes the
      // move copy instead.
      if (call < fails.size() && fails[call]) throw FileSystemError("rename refused", EXDEV);
      system(from, to);
    };
    return steps;
  }
  std::vector<std::string> keptFolder() { return filesUnder(destination.parent_path()); }

  // Declared before the two paths because their initialisers use it, and members are initialised
  // in declaration order.
  TempFolder temp;
  std::filesystem::path source = temp / "tmp" / "backup-1" / "new.zip";
  std::filesystem::path destination = temp / "kept" / "Vellumo 2026-01-15.vellumo";
  std::size_t renames = 0;
};

TEST_F(BackupDestinationTest, SameVolumeRenamesOverTheOldFile) {
  std::vector<double> progress;
  BackupDestination::move(source, destination, [&](double p) { progress.push_back(p); });
  EXPECT_EQ(readBytes(destination).size(), 3u * (1 << 20) + 17);
  EXPECT_FALSE(std::filesystem::exists(source));
  // A rename copies nothing, so no progress comes at all; a caller can't wait for 1.0 as its sign
  // of the end.
  EXPECT_TRUE(progress.empty());
}

// The rename takes the old file's place at once: were the new file's data
// still in memory, a power cut after it would leave neither backup.
TEST_F(BackupDestinationTest, SameVolumeFileIsOnTheDiskBeforeItReplacesTheOldOne) {
  BackupDestination::Steps steps = BackupDestination::systemSteps();
  std::optional<std::uint64_t> unwrittenAtRename;
  steps.rename = [&, system = steps.rename](const std::filesystem::path& from, const std::filesystem::path& to) {
    // Measured on the old name just before the real rename, because that name no longer exists
    // afterwards.
    unwrittenAtRename = unwrittenPagesOf(from);
    system(from, to);
  };
  BackupDestination::move(source, destination, {}, steps);
  ASSERT_TRUE(unwrittenAtRename.has_value()) << "the kernel gives no page cache figures";
  EXPECT_EQ(*unwrittenAtRename, 0u);
  EXPECT_EQ(readBytes(destination).size(), 3u * (1 << 20) + 17);
}

TEST_F(BackupDestinationTest, AnotherVolumeCopiesBesideThenRenames) {
  std::vector<double> progress;
  BackupDestination::move(source, destination, [&](double p) { progress.push_back(p); }, failingRenames({true}));
  EXPECT_EQ(readBytes(destination), std::string(3 * (1 << 20) + 17, 'n'));
  // The folder holds one file again: the copy made beside the old backup took its name and left
  // nothing behind.
  EXPECT_EQ(keptFolder(), std::vector<std::string>{destination.filename().string()});
  // Three full chunks of 1 MiB and the last 17 bytes give four reports.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(BackupDestinationTest, EmptyFileCopiedAcrossVolumesReportsItsEnd) {
  writeBytes(source, "");
  std::vector<double> progress;
  BackupDestination::move(source, destination, [&](double p) { progress.push_back(p); }, failingRenames({true}));
  EXPECT_EQ(readBytes(destination), "");
  EXPECT_EQ(progress, std::vector<double>{1.0});
}

// Each failure of a move across volumes: the old file stays as it was and
// no partial copy is left beside it.
TEST_F(BackupDestinationTest, FailedCopyKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::vector<bool> renames;
    int failAfterBytes;  // -1: no write failure
  };
  for (const Case& c : {Case{"disk full after the first chunk", {true}, 1 << 20},
                        Case{"disk full at once", {true}, 1},
                        Case{"the final rename", {true, true}, -1}}) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's counter. Left at 1 after the first case, it would be past the
    // end of {true}, so the next move's rename would simply succeed.
    renames = 0;
    BackupDestination::Steps steps = failingRenames(c.renames);
    if (c.failAfterBytes >= 0) {
      steps.afterChunk = [limit = c.failAfterBytes](std::int64_t written) {
        if (written >= limit) throw FileSystemError("writeSync failed", ENOSPC);
      };
    }
    EXPECT_THROW(BackupDestination::move(source, destination, {}, steps), FileSystemError);
    EXPECT_EQ(readBytes(destination), "the user's previous backup");
    EXPECT_EQ(keptFolder(), std::vector<std::string>{destination.filename().string()});
    // The new backup survives too, so the move can be tried again.
    EXPECT_TRUE(std::filesystem::exists(source));
  }
}

TEST_F(BackupDestinationTest, FolderInTheWayIsNeverReplaced) {
  // The old file has to go first, as a folder can't be created under a path that is a file.
  std::filesystem::remove(destination);
  std::filesystem::create_directories(destination / "inside");
  writeBytes(destination / "inside" / "note.txt", "mine");
  EXPECT_THROW(BackupDestination::move(source, destination, {}), FileSystemError);
  EXPECT_EQ(readBytes(destination / "inside" / "note.txt"), "mine");
  EXPECT_EQ(keptFolder(), std::vector<std::string>{"Vellumo 2026-01-15.vellumo/inside/note.txt"});
}

}  // namespace
}  // namespace vellumo::testing
