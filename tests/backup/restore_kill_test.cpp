// A restore killed at random moments (SIGKILL, ~50 runs): once the next
// start has put back what an unfinished swap moved aside and cleared the
// temporary folder, the workspace is the old one or the new one, whole —
// the database passes the integrity check and its attachments are its own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <random>

#include "restore_test_tools.h"
#include "store/engine/database_opener.h"
#include "store/engine/interrupted_swap.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::sqliteValue;

class RestoreKilled : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attachments of some size, so that the extraction and the undo copy
    // take a while and the kills land in every step.
    std::string big(3 << 20, 'x');
    oldFiles_ = testing::attachmentsOf({{big + "old one", ".png"}, {big + "old two", ""}}, root_.path());
    newFiles_ = testing::attachmentsOf({{big + "new one", ".jpg"}, {big + "new two", ".bin"}, {"n", ""}}, root_.path());
    testing::makeDatabase(pristine() / "vellumo.sqlite", testing::insertPage("old", "Old"));
    for (const auto& [name, content] : oldFiles_) testing::writeBytes(pristine() / "attachments" / name, content);
    testing::makeDatabase(root_ / "source" / "vellumo.sqlite", testing::insertPage("new", "New"));
    archive_ = testing::writeArchive(root_ / "source" / "vellumo.sqlite", newFiles_, root_ / "in" / "new.zip");
  }
  fs::path pristine() const { return root_ / "pristine"; }
  fs::path support() const { return root_ / "support"; }

  void resetWorkspace() {
    fs::remove_all(support());
    fs::copy(pristine(), support(), fs::copy_options::recursive);
  }
  // Runs the helper and kills it after `delayMs` (none: lets it finish).
  int runHelper(std::optional<int> delayMs) {
    QProcess helper;
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QStringLiteral(VELLUMO_RESTORE_KILL_HELPER),
                 {testing::pathArg(support()), testing::pathArg(archive_)});
    EXPECT_TRUE(helper.waitForStarted(30000));
    if (delayMs) {
      if (!helper.waitForFinished(*delayMs)) helper.kill();
    }
    helper.waitForFinished(120000);
    return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
  }
  // What the next start does before it opens the database.
  void startAgain() {
    InterruptedSwap::recover(support());
    DatabaseOpener::clearTemporaryFolder(support() / "tmp");
  }
  // "old" or "new" when the workspace is whole, else what is wrong.
  std::string workspace() {
    if (sqliteValue(support() / "vellumo.sqlite", "PRAGMA integrity_check") != "ok") return "damaged database";
    const std::string uid = sqliteValue(support() / "vellumo.sqlite", "SELECT group_concat(uid) FROM pages");
    const auto files = testing::readAttachments(support() / "attachments");
    if (uid == "old" && files == oldFiles_) return "old";
    if (uid == "new" && files == newFiles_) return "new";
    return "a mix: " + uid + " with " + std::to_string(files.size()) + " files";
  }

  testing::TempFolder root_;
  testing::AttachmentFiles oldFiles_;
  testing::AttachmentFiles newFiles_;
  fs::path archive_;
};

TEST_F(RestoreKilled, TheWorkspaceIsAlwaysWholeAfterTheNextStart) {
  resetWorkspace();
  QElapsedTimer timer;
  timer.start();
  ASSERT_EQ(runHelper(std::nullopt), 0);
  const int fullMs = std::max<int>(20, static_cast<int>(timer.elapsed()));
  startAgain();
  ASSERT_EQ(workspace(), "new");

  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> delay(0, fullMs + fullMs / 4);
  std::map<std::string, int> outcomes;
  for (int run = 0; run < 50; ++run) {
    resetWorkspace();
    const int at = delay(random);
    runHelper(at);
    startAgain();
    const std::string found = workspace();
    EXPECT_TRUE(found == "old" || found == "new") << "killed after " << at << " ms: " << found;
    ++outcomes[found];
    EXPECT_EQ(testing::filesUnder(support() / "tmp"), std::vector<std::string>{});
  }
  // Both ends were reached: the kills fell before and after the swap.
  EXPECT_GT(outcomes["old"], 0);
  EXPECT_GT(outcomes["new"], 0);
}

// The moments between the swap's moves, laid out by hand: stopped while
// the old files went aside, after the new database came in, and while the
// finished swap deleted what it had put aside.
TEST_F(RestoreKilled, AnUnfinishedSwapGetsItsOldFilesBack) {
  struct Case {
    const char* name;
    std::vector<std::string> aside;  // what went aside before the stop
    bool newDatabaseIn;
    const char* asidePrefix;
    const char* expected;
  };
  const Case cases[] = {
      {"database aside", {"vellumo.sqlite"}, false, "old-workspace-", "old"},
      {"new database in", {"vellumo.sqlite", "attachments"}, true, "old-workspace-", "old"},
      {"new database in, old attachments still live", {"vellumo.sqlite"}, true, "old-workspace-", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWorkspace();
    const fs::path aside = support() / "tmp" / (std::string(c.asidePrefix) + "1");
    fs::create_directories(aside);
    for (const std::string& name : c.aside) fs::rename(support() / name, aside / name);
    if (c.newDatabaseIn) fs::copy_file(root_ / "source" / "vellumo.sqlite", support() / "vellumo.sqlite");
    startAgain();
    EXPECT_EQ(workspace(), c.expected);
  }
  // Renamed once the new files were all in place: nothing goes back.
  resetWorkspace();
  ASSERT_EQ(runHelper(std::nullopt), 0);
  const fs::path replaced = support() / "tmp" / "replaced-workspace-1";
  fs::create_directories(replaced);
  fs::copy_file(pristine() / "vellumo.sqlite", replaced / "vellumo.sqlite");
  startAgain();
  EXPECT_EQ(workspace(), "new");
}

}  // namespace
}  // namespace vellumo
