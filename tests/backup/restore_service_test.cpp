// Opening backups and restoring them into a live workspace of real files:
// the database checked with the sqlite3 tool, the attachments byte for
// byte, and after every failure the live workspace as it was and nothing
// left in the temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>

#include "backup/backup_crypto.h"
#include "backup/backup_exception.h"
#include "backup/backup_opener.h"
#include "backup/cancel_token.h"
#include "backup/restore_service.h"
#include "backup/restore_undo.h"
#include "restore_test_tools.h"
#include "store/swap/workspace_swap_steps.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::awaitTask;
using testing::AttachmentFiles;
using testing::sqliteValue;

// Opens and restores backups over real files and checks the live workspace after successes and
// failures. open() turns a file into a PreparedBackup, restore() hands that to the service, and
// awaitTask() runs the coroutines to their end. The service's free space, undo copy and swap come
// from the fixture, whose fields a test sets before a call and reads after it. Failures arrive as
// BackupException, which problemOf() turns into a value: nullopt stands for a run without one, and
// other exceptions pass through.
std::optional<BackupProblem> problemOf(const std::function<void()>& run) {
  try {
    run();
    return std::nullopt;
  } catch (const BackupException& e) {
    return e.problem();
  }
}

class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    oldAttachments_ = testing::attachmentsOf({{"the old picture", ".png"}, {"an old file", ""}}, root_.path());
    testing::makeDatabase(live(), testing::insertPage("old", "Old page"));
    for (const auto& [name, content] : oldAttachments_) testing::writeBytes(support() / "attachments" / name, content);
    newAttachments_ = testing::attachmentsOf({{"a new picture", ".jpg"}}, root_.path());
    // Two pages and three meta rows. A restore is expected to drop quick_check_failed and
    // last_quick_check and to keep the third row, which shows that meta is not emptied as a whole.
    testing::makeDatabase(root_ / "source" / "vellumo.sqlite",
                          testing::insertPage("new1", "New page") + testing::insertPage("new2", "Second") +
                              "INSERT INTO meta VALUES ('quick_check_failed', '1'), ('last_quick_check', '5'),"
                              " ('kept', 'yes');");
    archive_ = testing::writeArchive(root_ / "source" / "vellumo.sqlite", newAttachments_, root_ / "in" / "new.zip",
                                     {2, 0, 0, 0, 0});
  }

  fs::path support() const { return root_ / "support"; }
  fs::path live() const { return support() / "vellumo.sqlite"; }
  fs::path tmp() const { return support() / "tmp"; }
  fs::path safety() const { return support() / "safety"; }

  // The undo copy as the backup command makes it: an archive of the live
  // files (nothing holds the database open in these tests).
  QCoro::Task<fs::path> backupLive(fs::path folder, CancelToken& cancel, std::function<void(double)> progress) {
    // Thrown inside a coroutine, this reaches the service when it awaits the task, before a file
    // has been written.
    if (failBackup_) throw BackupException(*failBackup_);
    progress(0.5);
    // The archive is still made and returned after this, so it is left to the service to notice
    // the token before it swaps.
    if (cancelDuringBackup_) cancel.cancel();
    const fs::path copy = folder / "copy.sqlite";
    fs::copy_file(live(), copy);
    const fs::path made = testing::writeArchive(copy, testing::readAttachments(support() / "attachments"),
                                                folder / "Vellumo-backup-2026-01-15.zip");
    // Only the archive stays in the folder. Its name is not the final one: the copy in safety
    // carries the stamp of undoCopyName().
    fs::remove(copy);
    co_return made;
  }

  // The lambdas read the fixture's fields when they run, not when the service is built, so a test
  // can change them between two restores.
  RestoreService::Collaborators collaborators() {
    RestoreService::Collaborators c;
    c.freeSpace = [this] { return freeSpace_; };
    c.makeBackup = [this](fs::path folder, CancelToken& cancel, std::function<void(double)> progress) {
      return backupLive(std::move(folder), cancel, std::move(progress));
    };
    c.swapIn = [this](fs::path prepared, std::int64_t count, bool undoKept) -> QCoro::Task<bool> {
      // Noted before the refusal, so a refused swap leaves its arguments too.
      restoredCount_ = count;
      undoKept_ = undoKept;
      if (refuseSwap_) co_return false;
      auto replacing = WorkspaceSwapSteps::replaceFiles(support(), prepared, support(), true);
      co_await std::move(replacing);
      co_return true;
    };
    return c;
  }

  PreparedBackup open(const fs::path& file, std::optional<BackupPassword> password = std::nullopt) {
    return awaitTask(opener_.open(file, std::move(password)));
  }

  // Opens the file anew for each restore, since a prepared backup serves one restore, which clears
  // its work folder. progress_ grows over several calls in one test and is not cleared.
  RestoreService::Outcome restore(const fs::path& file, CancelToken& cancel, bool makeUndo = true) {
    PreparedBackup prepared = open(file);
    return awaitTask(service_.restore(prepared, cancel, [this](double p) { progress_.push_back(p); }, makeUndo));
  }

  void expectOldWorkspace() {
    // group_concat() joins the uids of all pages, so one page too many shows: "old" must stand
    // alone.
    EXPECT_EQ(sqliteValue(live(), "SELECT group_concat(uid) FROM pages"), "old");
    EXPECT_EQ(testing::readAttachments(support() / "attachments"), oldAttachments_);
  }
  void expectNothingInTmp() { EXPECT_EQ(testing::filesUnder(tmp()), std::vector<std::string>{}); }

  testing::TempFolder root_;
  AppFolders folders_{root_ / "support"};
  testing::ManualClock clock_;
  BackupOpener opener_{folders_};
  std::optional<std::int64_t> freeSpace_;
  std::optional<BackupProblem> failBackup_;
  bool cancelDuringBackup_ = false;
  bool refuseSwap_ = false;
  // -1 here and an empty undoKept_ mean that no swap was asked for.
  std::int64_t restoredCount_ = -1;
  std::optional<bool> undoKept_;
  std::vector<double> progress_;
  // Declared after the fields its collaborators read, so it is destroyed before them.
  RestoreService service_{folders_, clock_, collaborators()};
  RestoreUndo undo_{service_, opener_};
  AttachmentFiles oldAttachments_;
  AttachmentFiles newAttachments_;
  fs::path archive_;
};

TEST_F(Restore, APlainArchiveIsPreparedInPlace) {
  const PreparedBackup prepared = open(archive_);
  // The archive is read where it lies; only the work folder is new, and no file is put into it.
  EXPECT_EQ(prepared.archivePath, archive_);
  EXPECT_EQ(prepared.fileSize, static_cast<std::int64_t>(fs::file_size(archive_)));
  EXPECT_EQ(prepared.manifest.counts.pages, 2);
  EXPECT_EQ(prepared.folder.parent_path(), tmp());
  EXPECT_TRUE(std::regex_match(prepared.folder.filename().string(), std::regex("restore-[0-9a-f]{32}")));
  EXPECT_EQ(testing::filesUnder(prepared.folder), std::vector<std::string>{});
  awaitTask(BackupOpener::discard(prepared));
  EXPECT_FALSE(fs::exists(prepared.folder));
}

TEST_F(Restore, AProtectedFileNeedsItsPassword) {
  const fs::path sealed = testing::sealArchive(archive_, root_ / "in" / "new.vellumo", "right one");
  EXPECT_TRUE(BackupOpener::isProtected(sealed));
  EXPECT_FALSE(BackupOpener::isProtected(archive_));

  // A missing password and a wrong one give the same problem, so a caller can answer both with the
  // prompt.
  EXPECT_EQ(problemOf([&] { open(sealed); }), BackupProblem::wrongPassword);
  expectNothingInTmp();
  EXPECT_EQ(problemOf([&] { open(sealed, BackupPassword("wrong")); }), BackupProblem::wrongPassword);
  expectNothingInTmp();

  const PreparedBackup prepared = open(sealed, BackupPassword("right one"));
  // The unsealed copy lies in the work folder, while fileSize is still that of the sealed file the
  // user chose.
  EXPECT_EQ(prepared.archivePath, prepared.folder / "backup.zip");
  EXPECT_EQ(prepared.fileSize, static_cast<std::int64_t>(fs::file_size(sealed)));
  EXPECT_EQ(prepared.manifest.counts.pages, 2);
  // The unsealed archive goes with the restore's work folder.
  CancelToken cancel;
  awaitTask(service_.restore(prepared, cancel, {}));
  EXPECT_EQ(sqliteValue(live(), "SELECT group_concat(uid) FROM pages ORDER BY uid"), "new1,new2");
  expectNothingInTmp();
}

TEST_F(Restore, ACancelBeforeTheUnsealingEndsAtOnceWithoutAWorkFolder) {
  const fs::path sealed = testing::sealArchive(archive_, root_ / "in" / "new.vellumo", "pass");
  CancelToken cancel;
  cancel.cancel();
  // The password is right, so the cancel is the only reason left to fail.
  EXPECT_EQ(problemOf([&] { awaitTask(opener_.open(sealed, BackupPassword("pass"), {}, &cancel)); }),
            BackupProblem::cancelled);
  expectNothingInTmp();
}

TEST_F(Restore, AFileThatCannotBeReadIsInvalid) {
  // A missing file throws here too; it is not reported as unprotected.
  EXPECT_EQ(problemOf([&] { BackupOpener::isProtected(root_ / "missing.zip"); }), BackupProblem::invalid);
  EXPECT_EQ(problemOf([&] { open(root_ / "missing.zip"); }), BackupProblem::invalid);
  expectNothingInTmp();
}

TEST_F(Restore, HostileArchivesNeverReachTheLiveFolder) {
  const auto made = testing::runTool("python3", {testing::referenceScript("hostile_zips.py"), testing::pathArg(root_ / "hostile")});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  int refused = 0;
  for (const std::string& name : testing::filesUnder(root_ / "hostile")) {
    // These prefixes belong to the script's sound archives, which would be restored.
    if (name.starts_with("sound") || name.starts_with("with_folder") || name.starts_with("zip64")) continue;
    const auto problem = problemOf([&] {
      CancelToken cancel;
      restore(root_ / "hostile" / name, cancel);
    });
    EXPECT_TRUE(problem == BackupProblem::invalid || problem == BackupProblem::damaged) << name;
    ++refused;
  }
  // Guards the loop: with no archives in the folder it would check nothing and still pass.
  EXPECT_GE(refused, 15);
  expectOldWorkspace();
  expectNothingInTmp();
  EXPECT_EQ(testing::filesUnder(safety()), std::vector<std::string>{});
}

TEST_F(Restore, TheRestoredWorkspaceIsWholeAndChecked) {
  CancelToken cancel;
  const RestoreService::Outcome outcome = restore(archive_, cancel);
  EXPECT_TRUE(outcome.replaced);
  EXPECT_EQ(restoredCount_, 2);
  EXPECT_EQ(undoKept_, true);
  EXPECT_EQ(sqliteValue(live(), "PRAGMA integrity_check"), "ok");
  // 4 is the version restored here; the same database marked 5 is refused as newer and marked 0 as
  // damaged.
  EXPECT_EQ(sqliteValue(live(), "PRAGMA user_version"), "4");
  EXPECT_EQ(sqliteValue(live(), "SELECT group_concat(uid) FROM pages ORDER BY uid"), "new1,new2");
  EXPECT_EQ(sqliteValue(live(), "SELECT group_concat(key) FROM meta WHERE key IN ('quick_check_failed', "
                                "'last_quick_check', 'kept')"),
            "kept");
  EXPECT_EQ(testing::readAttachments(support() / "attachments"), newAttachments_);
  // One undo copy, named after the UTC time of its making.
  EXPECT_EQ(testing::filesUnder(safety()), std::vector<std::string>{"restore-undo-20260115120000.zip"});
  expectNothingInTmp();
  ASSERT_FALSE(progress_.empty());
  // The undo copy reports 0.5 for its own step, while the first value the caller sees must be 0.2.
  // Values may repeat but not fall, and the last one is 1.0 for the whole restore.
  EXPECT_DOUBLE_EQ(progress_.front(), 0.2);
  EXPECT_DOUBLE_EQ(progress_.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
}

TEST_F(Restore, UndoBringsTheOldWorkspaceBackAndLeavesNoCopy) {
  CancelToken first;
  restore(archive_, first);
  ASSERT_EQ(undo_.newest(), sys_days(2026y / January / 15) + 12h);
  // Read on a worker that is handed the folder alone: an undo object gone
  // meanwhile (a swap replaced it) is never reached.
  auto held = std::make_unique<RestoreUndo>(service_, opener_);
  QCoro::Task<std::optional<RestoreUndo::Time>> reading = held->newestInBackground();
  held.reset();
  EXPECT_EQ(awaitTask(std::move(reading)), sys_days(2026y / January / 15) + 12h);
  CancelToken cancel;
  EXPECT_TRUE(awaitTask(undo_.call(cancel, {})));
  expectOldWorkspace();
  // The used copy is gone and the undo left none of its own, so a second call finds nothing and
  // fails as invalid.
  EXPECT_EQ(testing::filesUnder(safety()), std::vector<std::string>{});
  EXPECT_EQ(undo_.newestFile(), std::nullopt);
  EXPECT_EQ(problemOf([&] { awaitTask(undo_.call(cancel, {})); }), BackupProblem::invalid);
  expectNothingInTmp();
}

TEST_F(Restore, TwoRestoresLeaveOnlyTheSecondsUndoCopy) {
  CancelToken cancel;
  restore(archive_, cancel);
  // Without the hour both copies would be stamped 120000 and the names could not tell which one
  // stayed; now the second reads 130000.
  clock_.advance(hours(1));
  restore(archive_, cancel);
  EXPECT_EQ(testing::filesUnder(safety()), std::vector<std::string>{"restore-undo-20260115130000.zip"});
}

TEST_F(Restore, AFailedUndoKeepsTheUndoCopy) {
  CancelToken first;
  restore(archive_, first);
  const auto copy = undo_.newestFile();
  ASSERT_TRUE(copy);
  const std::string bytes = testing::readBytes(*copy);

  // A refused swap makes call() return false, a cancelled token makes it throw; the copy has to
  // survive both, or the way back would be lost.
  refuseSwap_ = true;
  CancelToken cancel;
  EXPECT_FALSE(awaitTask(undo_.call(cancel, {})));
  refuseSwap_ = false;
  CancelToken cancelled;
  cancelled.cancel();
  EXPECT_EQ(problemOf([&] { awaitTask(undo_.call(cancelled, {})); }), BackupProblem::cancelled);

  EXPECT_EQ(undo_.newestFile(), copy);
  EXPECT_EQ(testing::readBytes(*copy), bytes);
  EXPECT_EQ(sqliteValue(live(), "SELECT group_concat(uid) FROM pages ORDER BY uid"), "new1,new2");
  expectNothingInTmp();
}

TEST_F(Restore, EveryFailureBeforeTheSwapLeavesTheLiveWorkspace) {
  // A changed attachment of the same size, a database with a trigger or a
  // view of its own, and one of a newer version.
  const auto source = root_ / "source" / "vellumo.sqlite";
  testing::writeArchive(source, newAttachments_, root_ / "in" / "tampered.zip");
  {
    // Written from the sound files, then one stored byte changed.
    std::string bytes = testing::readBytes(root_ / "in" / "tampered.zip");
    // The attachment's text can be found because it lies in the archive uncompressed.
    const auto at = bytes.find("a new picture");
    ASSERT_NE(at, std::string::npos);
    // One letter changes and the length stays, so the sizes still agree and only a check of the
    // content can tell.
    bytes[at] = 'A';
    testing::writeBytes(root_ / "in" / "tampered.zip", bytes);
  }
  // Copies the sound database into a folder of its own, runs the SQL on it and packs it without
  // attachments, so these cases share one source and differ by that statement alone.
  const auto variant = [&](const std::string& name, const std::string& sql) {
    const fs::path copy = root_ / name / "vellumo.sqlite";
    fs::create_directories(copy.parent_path());
    fs::copy_file(source, copy);
    const auto changed = testing::sqlite(copy, sql);
    EXPECT_EQ(changed.exitCode, 0) << changed.out;
    return testing::writeArchive(copy, {}, root_ / "in" / (name + ".zip"));
  };
  const std::vector<std::pair<fs::path, BackupProblem>> cases = {
      {root_ / "in" / "tampered.zip", BackupProblem::damaged},
      {variant("trigger", "CREATE TRIGGER spy AFTER INSERT ON pages BEGIN DELETE FROM blocks; END;"),
       BackupProblem::damaged},
      {variant("view", "CREATE VIEW titles AS SELECT title FROM pages;"), BackupProblem::damaged},
      {variant("newer", "PRAGMA user_version = 5;"), BackupProblem::newerVersion},
      {variant("unversioned", "PRAGMA user_version = 0;"), BackupProblem::damaged},
  };
  for (const auto& [file, expected] : cases) {
    CancelToken cancel;
    EXPECT_EQ(problemOf([&] { restore(file, cancel, false); }), expected) << file;
    expectOldWorkspace();
    expectNothingInTmp();
  }
}

TEST_F(Restore, TheUndoCopysFailureAndACancelLeaveTheWorkspace) {
  testing::writeBytes(safety() / "restore-undo-20200101000000.zip", "an earlier copy");
  failBackup_ = BackupProblem::noSpace;
  CancelToken cancel;
  EXPECT_EQ(problemOf([&] { restore(archive_, cancel); }), BackupProblem::noSpace);
  // Earlier undo copies stay when no new one could be made.
  EXPECT_EQ(testing::filesUnder(safety()), std::vector<std::string>{"restore-undo-20200101000000.zip"});
  // backupLive() throws on this before it gets to the cancel, so it has to be cleared for the
  // second half.
  failBackup_.reset();

  cancelDuringBackup_ = true;
  CancelToken cancelling;
  EXPECT_EQ(problemOf([&] { restore(archive_, cancelling); }), BackupProblem::cancelled);
  expectOldWorkspace();
  expectNothingInTmp();
}

TEST_F(Restore, TheFreeSpaceMustHoldTheBackupAndTheMargin) {
  PreparedBackup prepared = open(archive_);
  // Only the manifest is changed: the needed space is worked out from its sizes, so no large file
  // is required.
  prepared.manifest.database.size = 500000000;
  prepared.manifest.attachments.clear();
  freeSpace_ = 1000000000;
  CancelToken cancel;
  try {
    awaitTask(service_.restore(prepared, cancel, {}));
    ADD_FAILURE() << "restored without room";
  } catch (const BackupException& e) {
    EXPECT_EQ(e.problem(), BackupProblem::noSpace);
    // The database's 500000000 plus a margin of 524288000, which is 500 × 1024 × 1024; the
    // 1000000000 free fall short by 24288000.
    EXPECT_EQ(e.requiredBytes(), 1024288000);
  }
  expectOldWorkspace();
  expectNothingInTmp();

  // Room enough, or a volume that cannot tell: the restore goes ahead.
  for (const std::optional<std::int64_t> free : {std::optional<std::int64_t>(1LL << 40), std::optional<std::int64_t>()}) {
    freeSpace_ = free;
    CancelToken again;
    EXPECT_TRUE(restore(archive_, again, false).replaced);
    // Without an undo copy the swap is told there is none to point to.
    EXPECT_EQ(undoKept_, false);
  }
}

TEST(RestoreUndoNames, StampsAreUtcAndOnlyStampedNamesHaveATime) {
  // The 999 ms are cut, not rounded up: 22:30:15.999 becomes 223015.
  EXPECT_EQ(RestoreService::undoCopyName(sys_days(2025y / March / 1) + 22h + 30min + 15s + 999ms),
            "restore-undo-20250301223015.zip");
  EXPECT_EQ(RestoreUndo::timeOfName("restore-undo-20250301223000.zip"), sys_days(2025y / March / 1) + 22h + 30min);
  EXPECT_EQ(RestoreUndo::timeOfName("restore-undo-notes.zip"), std::nullopt);
  // The stamp has the right number of digits, but its month is 13.
  EXPECT_EQ(RestoreUndo::timeOfName("restore-undo-20251301223000.zip"), std::nullopt);
}

TEST_F(Restore, ANamedCopySortsAfterStampedOnes) {
  testing::writeBytes(safety() / "restore-undo-20250301223000.zip", "x");
  testing::writeBytes(safety() / "restore-undo-notes.zip", "y");
  fs::create_directories(safety() / "restore-undo-zzz-folder");
  // By name "n" comes after the digits, so the unstamped file counts as the newest; the folder
  // would sort later still, but only files count.
  EXPECT_EQ(undo_.newestFile(), safety() / "restore-undo-notes.zip");
  // There is no time to give, as the newest file's name holds no stamp; the older stamped copy
  // does not step in.
  EXPECT_EQ(undo_.newest(), std::nullopt);
}

}  // namespace
}  // namespace vellumo
