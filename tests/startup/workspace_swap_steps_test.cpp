// The file steps of a workspace swap on real folders and database files.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/recording_log_sink.h"
#include "store/engine/app_database.h"
#include "store/sqlite_cli.h"
#include "store/swap/workspace_swap_steps.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::awaitTask;
using testing::cliQuery;
using testing::cliScalar;
using testing::fileBytes;

// Runs the file steps of a swap against real folders: the full replacement of database, side
// files, thumbnails, attachments and device id, then the smaller steps on their own. Databases
// carry a one-row marker, "old" or "new", and folders are compared as maps from path to bytes, so
// a test can tell a finished replacement from a complete return to the old state. The tests lay
// out the files, await a step and then look at the disk and, in part, at the captured log.
void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Every file below `folder` with its bytes, by relative path.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // A missing folder and an empty one give the same empty map, so a caller that cares has to check
  // is_directory as well.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Folders are listed too, under "<dir>", so an empty folder that appears or vanishes changes
    // the snapshot.
    files[name] = entry.is_regular_file() ? fileBytes(entry.path()) : std::string("<dir>");
  }
  return files;
}

void makeDatabase(const fs::path& file, const std::string& marker) {
  fs::create_directories(file.parent_path());
  // The marker goes into the SQL between single quotes as it is, so it must hold no quote itself.
  cliQuery(file, "CREATE TABLE marker(text TEXT); INSERT INTO marker VALUES ('" + marker + "');");
}

class WorkspaceSwapStepsTest : public ::testing::Test {
 public:
  fs::path support() { return temp / "support"; }
  fs::path prepared() { return temp / "support" / "tmp" / "prepared"; }
  // Lies outside support(), so a snapshot of the support folder does not see the device id.
  fs::path deviceFolder() { return temp / "device"; }
  void replace(bool closeConfirmed = true) {
    // awaitTask passes on what the task throws; the test of failed replacements depends on that.
    awaitTask(WorkspaceSwapSteps::replaceFiles(support(), prepared(), deviceFolder(), closeConfirmed));
  }
  void makeLiveWorkspace() {
    makeDatabase(support() / AppDatabase::kFileName, "old");
    writeFile(support() / "attachments" / "ab" / "old.png", "old-bytes");
    writeFile(support() / "thumbs" / "t1.png", "thumb");
  }

  testing::TempFolder temp;
  testing::LogCapture log;
};

TEST_F(WorkspaceSwapStepsTest, RestorePutsNewFilesInPlaceAndDropsTheOldOnes) {
  struct Case {
    const char* name;
    bool oldAttachments;
    bool newAttachments;
    std::vector<std::string> sideFiles;
  };
  const Case cases[] = {
      {"both attachment folders", true, true, {"-wal", "-shm", "-journal"}},
      {"backup without attachments", true, false, {}},
      {"no attachments before", false, true, {"-wal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp.path());
    makeLiveWorkspace();
    if (!c.oldAttachments) fs::remove_all(support() / "attachments");
    for (const auto& suffix : c.sideFiles) writeFile(support() / (std::string(AppDatabase::kFileName) + suffix), "side");
    makeDatabase(prepared() / AppDatabase::kFileName, "new");
    if (c.newAttachments) writeFile(prepared() / "attachments" / "cd" / "new.png", "new-bytes");

    replace();

    EXPECT_EQ(cliScalar(support() / AppDatabase::kFileName, "SELECT text FROM marker"), "new");
    // Checked for the whole suffix list, also where the case wrote no such file. An old -wal or
    // -journal left beside the new database could be taken by SQLite as belonging to it.
    for (std::string_view suffix : WorkspaceSwapSteps::kSideFileSuffixes) {
      EXPECT_FALSE(fs::exists(support() / (std::string(AppDatabase::kFileName) + std::string(suffix))));
    }
    // Without attachments in the backup the folder must still be there, but empty: the old
    // "ab/old.png" may not survive.
    std::map<std::string, std::string> expected;
    if (c.newAttachments) expected = {{"cd", "<dir>"}, {"cd/new.png", "new-bytes"}};
    EXPECT_TRUE(fs::is_directory(support() / "attachments"));
    EXPECT_EQ(snapshot(support() / "attachments"), expected);
    EXPECT_TRUE(fs::is_directory(support() / "thumbs"));
    EXPECT_TRUE(fs::is_empty(support() / "thumbs"));
    // Nothing of the old workspace is left behind in the temporary folder.
    for (const auto& entry : fs::directory_iterator(support() / "tmp")) {
      EXPECT_EQ(entry.path().filename(), "prepared");
    }
    // regex_match covers the full content, so a ninth character or a line end fails it.
    EXPECT_TRUE(std::regex_match(fileBytes(WorkspaceSwapSteps::deviceIdFile(deviceFolder())),
                                 std::regex("[0-9a-f]{8}")));
  }
  EXPECT_EQ(log.entries(), std::vector<std::string>{});
}

TEST_F(WorkspaceSwapStepsTest, FailedReplaceLeavesTheOldWorkspaceExactlyInPlace) {
  struct Case {
    const char* name;
    // In the first case false is the failure itself, as its sabotage does nothing.
    bool closeConfirmed;
    // Makes one step fail after the database step has begun.
    std::function<void(WorkspaceSwapStepsTest&)> sabotage;
  };
  const Case cases[] = {
      {"close not confirmed", false, [](WorkspaceSwapStepsTest&) {}},
      {"no prepared database", true,
       [](WorkspaceSwapStepsTest& t) { fs::remove(t.prepared() / AppDatabase::kFileName); }},
      // A file where the device id folder should be: the last step fails.
      {"device id cannot be written", true,
       [](WorkspaceSwapStepsTest& t) { writeFile(t.deviceFolder(), "in the way"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp.path());
    makeLiveWorkspace();
    writeFile(support() / (std::string(AppDatabase::kFileName) + "-journal"), "journal");
    makeDatabase(prepared() / AppDatabase::kFileName, "new");
    writeFile(prepared() / "attachments" / "cd" / "new.png", "new-bytes");
    c.sabotage(*this);
    // Taken after the sabotage, so its changes count as the starting state. The prepared folder
    // lies below support(), so the prepared files must be unchanged too, and no leftovers may stay
    // in tmp.
    auto before = snapshot(support());

    EXPECT_ANY_THROW(replace(c.closeConfirmed));

    // Thumbnails are a cache and may go; everything else is exactly as before.
    auto after = snapshot(support());
    // The slash limits this to the contents; the entry of the "thumbs" folder itself stays in the
    // comparison.
    std::erase_if(before, [](const auto& entry) { return entry.first.starts_with("thumbs/"); });
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("thumbs/"); });
    EXPECT_EQ(after, before);
    // The text in it is no real journal. It goes before SQLite opens the database, so the query
    // reads the database file alone.
    fs::remove(support() / (std::string(AppDatabase::kFileName) + "-journal"));
    EXPECT_EQ(cliScalar(support() / AppDatabase::kFileName, "SELECT text FROM marker"), "old");
  }
}

TEST_F(WorkspaceSwapStepsTest, ReplaceAttachmentsSwapsTheFolder) {
  writeFile(support() / "attachments" / "old.png", "old");
  writeFile(temp / "new" / "new.png", "new");
  awaitTask(WorkspaceSwapSteps::replaceAttachments(support(), temp / "new"));
  EXPECT_EQ(snapshot(support() / "attachments"), (std::map<std::string, std::string>{{"new.png", "new"}}));
  // The source is gone because the folder was moved, not copied.
  EXPECT_FALSE(fs::exists(temp / "new"));
  EXPECT_TRUE(fs::is_empty(support() / "tmp"));

  // No attachments before and none in the backup: an empty folder, nothing moved.
  fs::remove_all(support());
  awaitTask(WorkspaceSwapSteps::replaceAttachments(support(), temp / "missing"));
  EXPECT_TRUE(fs::is_directory(support() / "attachments"));
  EXPECT_TRUE(fs::is_empty(support() / "attachments"));
  EXPECT_FALSE(fs::exists(support() / "tmp"));
}

TEST_F(WorkspaceSwapStepsTest, ClearFolderEmptiesOrDeletesWithoutFollowingLinks) {
  writeFile(temp / "outside" / "keep.txt", "keep");
  writeFile(temp / "folder" / "a.txt", "a");
  writeFile(temp / "folder" / "sub" / "b.txt", "b");
  // If the clearing went through this link, keep.txt outside the folder would be deleted with the
  // rest.
  fs::create_directory_symlink(temp / "outside", temp / "folder" / "link");

  awaitTask(WorkspaceSwapSteps::clearFolder(temp / "folder"));
  EXPECT_TRUE(fs::is_directory(temp / "folder"));
  EXPECT_TRUE(fs::is_empty(temp / "folder"));
  EXPECT_EQ(fileBytes(temp / "outside" / "keep.txt"), "keep");

  // With true the folder itself goes too. A folder that was missing from the start counts as done
  // and logs nothing.
  awaitTask(WorkspaceSwapSteps::clearFolder(temp / "folder", true));
  EXPECT_FALSE(fs::exists(temp / "folder"));
  awaitTask(WorkspaceSwapSteps::clearFolder(temp / "never-there", true));
  EXPECT_EQ(log.entries(), std::vector<std::string>{});
}

TEST_F(WorkspaceSwapStepsTest, RenewedDeviceIdIsEightHexDigitsWithoutLineEnd) {
  // "nested" does not exist yet, so the call has to make it. The second call writes over the first
  // id.
  const std::string first = awaitTask(WorkspaceSwapSteps::renewDeviceId(deviceFolder() / "nested"));
  const std::string second = awaitTask(WorkspaceSwapSteps::renewDeviceId(deviceFolder() / "nested"));
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}")));
  EXPECT_EQ(fileBytes(deviceFolder() / "nested" / "device_id"), second);
}

TEST_F(WorkspaceSwapStepsTest, DesktopResetRemovesEveryKeyDespiteFailures) {
  testing::FakePreferenceStore prefs;
  prefs.values = {{"desktop_open_tabs", "[]"}, {"desktop_closed_tabs", "[]"}, {"desktop_tree_expanded", "[]"},
                  {"theme", "dark"}};
  // One failing removal must not stop the others: desktop_tree_expanded still goes, while this key
  // stays behind.
  prefs.failingWrites = {"desktop_closed_tabs"};
  bool editorsClosed = false;
  auto closeEditors = [&]() -> QCoro::Task<void> {
    // An EXPECT and not an ASSERT, because a failed ASSERT uses a plain return, which a coroutine
    // cannot contain.
    EXPECT_EQ(prefs.values.count("desktop_open_tabs"), 1u) << "editors close before the keys go";
    editorsClosed = true;
    co_return;
  };

  awaitTask(WorkspaceSwapSteps::resetDesktopState(&prefs, closeEditors));

  EXPECT_TRUE(editorsClosed);
  EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"desktop_closed_tabs", "[]"}, {"theme", "dark"}}));
  // The missing "desktop_active_tab" logs nothing; only the failed removal does.
  EXPECT_EQ(log.entries(), std::vector<std::string>{"swap/"});
}

}  // namespace
}  // namespace vellumo
