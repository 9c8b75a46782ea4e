/*
 * Runs whole backups of a small workspace and checks the result with programs from outside: unzip,
 * the sqlite3 shell and sha256sum. A test fills the workspace, starts a backup through the
 * fixture's helpers, which wait for the task to end, and then looks at the archive, its manifest
 * and what is left in the temporary folder. Failures and cancelling are judged by the problem told
 * and by that folder being empty again. Two tests are about the live database instead: it must
 * take saves during the copy, and the copy must not change it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_archive.h"
#include "backup/backup_crypto.h"
#include "backup/backup_exception.h"
#include "backup/backup_service.h"
#include "backup/cancel_token.h"
#include "backup_workspace_fixture.h"
#include "store/sqlite_cli.h"

namespace vellumo::testing {
namespace {

// Adds ways to run one backup on the workspace of the base fixture. The service gets paths and a
// pointer to the test's clock, so the fixture has to outlive it.
class BackupServiceTest : public BackupWorkspaceTest {
 protected:
  BackupService service(FreeSpaceQuery freeSpace = systemFreeSpace) {
    return BackupService({database(), attachments(), tmp(), &clock, std::move(freeSpace)});
  }
  BackupResult backUp(BackupService::Options options = {}, CancelToken* cancel = nullptr,
                      std::function<void(double)> onProgress = {}) {
    // Kept in a variable so that the service is alive until the task it started has ended.
    BackupService made = service();
    return awaitTask(made.createBackup(cancel, std::move(onProgress), std::move(options)));
  }
  // Takes the service by value, which keeps it alive for the whole wait, and lets a test pass one
  // with its own idea of free space.
  BackupProblem problemOf(BackupService made, BackupService::Options options = {}, CancelToken* cancel = nullptr,
                          std::function<void(double)> onProgress = {}) {
    try {
      awaitTask(made.createBackup(cancel, std::move(onProgress), std::move(options)));
    } catch (const BackupException& failure) {
      // Stored apart because the helper returns only the problem; the test about free space reads
      // it afterwards.
      lastRequired = failure.requiredBytes();
      return failure.problem();
    }
    ADD_FAILURE() << "the backup did not fail";
    // Just a value to return. The failure recorded above fails the test even where invalid is what
    // it expects.
    return BackupProblem::invalid;
  }
  std::string localDate() const {
    // The day in local time by the test's clock, as the archive's name uses it. The real date, or
    // the day in UTC, could differ.
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date().toString("yyyy-MM-dd").toStdString();
  }
  // Unpacks `archive` into a fresh folder with the unzip program.
  std::filesystem::path unpacked(const std::filesystem::path& archive) {
    // The counter gives a new folder each time, unpacked-0 and then unpacked-1, so unzip has no
    // older files to ask about.
    const std::filesystem::path into = temp.path() / ("unpacked-" + std::to_string(unpackCount++));
    const ToolRun run = runTool("unzip", {"-q", pathArg(archive), "-d", pathArg(into)});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return into;
  }

  std::optional<std::int64_t> lastRequired;
  int unpackCount = 0;
};

TEST_F(BackupServiceTest, PlainBackupHoldsTheDatabaseAndEveryPicture) {
  writeWorkspace();
  std::vector<double> progress;
  const BackupResult result = backUp({}, nullptr, [&](double p) { progress.push_back(p); });

  EXPECT_FALSE(result.isProtected);
  EXPECT_EQ(result.path.filename().string(), "Vellumo-backup-" + localDate() + ".zip");
  // The archive sits one level down, in a work folder of its own inside the temporary folder.
  EXPECT_EQ(result.path.parent_path().parent_path(), tmp());
  EXPECT_EQ(runTool("unzip", {"-tq", pathArg(result.path)}).exitCode, 0);
  // Only the archive stays in its work folder: the database copy is gone.
  EXPECT_EQ(filesUnder(result.path.parent_path()), std::vector<std::string>{result.path.filename().string()});

  const std::filesystem::path files = unpacked(result.path);
  const std::filesystem::path copy = files / "vellumo.sqlite";
  EXPECT_EQ(cliScalar(copy, "PRAGMA integrity_check"), "ok");
  // The same number as the manifest's schemaVersion below, read here from the database copy
  // itself.
  EXPECT_EQ(cliScalar(copy, "PRAGMA user_version"), "4");
  // The inner query sorts by uid first, as group_concat alone promises no order.
  EXPECT_EQ(cliScalar(copy, "SELECT group_concat(title, '|') FROM (SELECT title FROM pages ORDER BY uid)"),
            "Books|Dune|Trip notes|Packing list");
  EXPECT_EQ(cliScalar(copy, "SELECT count(*) FROM blocks"), "3");
  EXPECT_EQ(cliScalar(copy, "SELECT target_page_uid FROM links WHERE source_block_uid = 'b1'"), "p2");
  EXPECT_EQ(cliScalar(copy, "SELECT collection_uid FROM pages WHERE uid = 'e1'"), "c1");
  for (const std::string& sha : images) {
    // Pictures are named by the hash of their content, so hashing the unpacked file and comparing
    // it with its name proves the bytes.
    const ToolRun sum = runTool("sha256sum", {pathArg(files / "attachments" / (sha + ".png"))});
    EXPECT_EQ(sum.out.substr(0, 64), sha);
  }

  const BackupManifest manifest = BackupArchive::readManifest(result.path);
  EXPECT_EQ(manifest.schemaVersion, 4);
  EXPECT_EQ(manifest.appVersion, "0.2.0+2");
  // The four titles above are split up here: pages, collections and entries share one table, and 2
  // + 1 + 1 makes the four rows.
  EXPECT_EQ(manifest.counts, (BackupCounts{.pages = 2, .collections = 1, .entries = 1, .blocks = 3, .attachments = 2}));
  EXPECT_EQ(manifest.attachments.size(), 2u);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(BackupServiceTest, ProtectedBackupLeavesOnlyTheContainer) {
  writeWorkspace();
  BackupService::Options options;
  options.password = BackupPassword("correct horse battery");
  options.appPlatform = "linux";
  const BackupResult result = backUp(std::move(options));

  EXPECT_TRUE(result.isProtected);
  EXPECT_EQ(result.path.filename().string(), "Vellumo-backup-" + localDate() + ".vellumo");
  // The plain archive the container was sealed from must be gone, or the content would lie
  // unprotected beside it.
  EXPECT_EQ(filesUnder(result.path.parent_path()), std::vector<std::string>{result.path.filename().string()});
  const std::filesystem::path opened = temp.path() / "opened.zip";
  // Opened again with the same password, so the manifest read below comes out of the container and
  // not from a file left over.
  BackupCrypto::decryptFile(BackupPassword("correct horse battery"), result.path, opened, {}, {});
  const BackupManifest manifest = BackupArchive::readManifest(opened);
  EXPECT_EQ(manifest.appPlatform, std::optional<std::string>("linux"));
  EXPECT_EQ(manifest.counts.attachments, 2);
}

TEST_F(BackupServiceTest, AttachmentRowsNamingOtherPathsAreLeftOut) {
  writeWorkspace();
  writeBytes(support() / "secret.txt", "outside the attachments folder");
  // Joined to the attachments folder, this row's name and extension would lead to ../secret.txt,
  // one level up. The backup must still succeed, with the row passed over and the two real
  // pictures kept.
  sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
      "VALUES ('a3', 'p1', '../secret', 'txt', 'x', 'text/plain', 1, 1, 'h')");
  const BackupResult result = backUp();
  const BackupManifest manifest = BackupArchive::readManifest(result.path);
  EXPECT_EQ(manifest.attachments.size(), 2u);
  // Lists the names only, one per line, so the search also covers a file the manifest doesn't
  // mention.
  const ToolRun listing = runTool("unzip", {"-Z1", pathArg(result.path)});
  EXPECT_EQ(listing.out.find("secret"), std::string::npos) << listing.out;
}

TEST_F(BackupServiceTest, EmptyWorkspaceBacksUpWithZeroCounts) {
  const BackupResult result = backUp();
  const BackupManifest manifest = BackupArchive::readManifest(result.path);
  // A new workspace has its database but no content, and that is a valid backup, not an error.
  EXPECT_EQ(manifest.counts, BackupCounts{});
  EXPECT_TRUE(manifest.attachments.empty());
}

TEST_F(BackupServiceTest, SavesGoOnWhileTheDatabaseIsCopied) {
  writeWorkspace();
  // Enough rows that the copy takes a while.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
      "INSERT INTO blocks (uid, page_uid, sort_key, type, plain, created_at, updated_at, hlc) "
      "SELECT 'bulk' || i, 'p1', printf('b%07d', i), 'paragraph', printf('%0400d', i), 1, 1, 'h' FROM n");
  // Declared before the coroutine that refers to it, as is the flag; both are used until the task
  // has finished.
  BackupService made = service();
  bool finished = false;
  // A coroutine of its own parameters: a lambda's captures would go with the
  // lambda at the end of this statement.
  auto running = [](BackupService& service, bool& flag) -> QCoro::Task<void> {
    auto making = service.createBackup(nullptr, {}, {});
    co_await std::move(making);
    flag = true;
  }(made, finished);
  int savesWhileRunning = 0;
  QElapsedTimer limit;
  limit.start();
  // The time limit turns a backup that hangs into a failed test instead of an endless loop.
  while (!finished && limit.elapsed() < 120000) {
    sql("UPDATE blocks SET plain = ? WHERE uid = 'b3'", {std::string("edit ") + std::to_string(savesWhileRunning)});
    // Checked again after the save: if the backup ended meanwhile, that save proves nothing and
    // isn't counted.
    if (!finished) ++savesWhileRunning;
    // The coroutine goes on only when the event loop runs, so without this call the flag would
    // stay false.
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(finished);
  // The single database worker answered saves during the whole backup.
  EXPECT_GE(savesWhileRunning, 3);
  EXPECT_EQ(cliScalar(database(), "PRAGMA integrity_check"), "ok");
}

TEST_F(BackupServiceTest, TheCopyNeverWritesTheLiveFileEvenAsItsLastConnection) {
  writeWorkspace();
  awaitTask(db->closeQuietly());
  // With the test's own connection gone, the one the backup opens is the last to close, the moment
  // when SQLite would normally move the log into the file and delete it.
  db.reset();
  // A save left in the log with no connection open, as after a crash.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database().c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // Turns off that move for this writer; otherwise its close would empty the log and leave nothing
  // to test.
  sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(writer, "UPDATE blocks SET plain = 'Wool socks' WHERE uid = 'b3'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(writer);
  const std::filesystem::path walFile = database().string() + "-wal";
  // Makes sure the save really is in the log, as the checks below would mean little without it.
  ASSERT_GT(std::filesystem::file_size(walFile), 0u);
  const auto liveBefore = readBytes(database());

  const BackupResult result = backUp();

  // The copy read the save from the log, and the backup's connection left
  // the file and its log as they were.
  const std::filesystem::path copy = unpacked(result.path) / "vellumo.sqlite";
  // The new text shows the log was read: the live file's bytes, compared next, are those from
  // before the backup.
  EXPECT_EQ(cliScalar(copy, "SELECT plain FROM blocks WHERE uid = 'b3'"), "Wool socks");
  EXPECT_EQ(readBytes(database()), liveBefore);
  EXPECT_GT(std::filesystem::file_size(walFile), 0u);
}

TEST_F(BackupServiceTest, TooLittleFreeSpaceRefusesBeforeWriting) {
  writeWorkspace();
  // Reports 4096 bytes free for whatever folder it is asked about.
  FreeSpaceQuery tiny = [](const std::filesystem::path&) { return std::optional<std::int64_t>(4096); };
  EXPECT_EQ(problemOf(service(tiny)), BackupProblem::noSpace);
  // The log counts as well as the file, since saves still waiting in it become part of the copy.
  const std::int64_t databaseBytes = std::int64_t(std::filesystem::file_size(database())) +
                                     std::int64_t(std::filesystem::file_size(database().string() + "-wal"));
  // The same sum the service should have made, with 3005 + 5006 = 8011 bytes for the pictures and
  // no password.
  EXPECT_EQ(lastRequired, BackupService::requiredBytes(databaseBytes, 3005 + 5006, false));
  EXPECT_TRUE(filesUnder(tmp()).empty());
  // The list above names files only; this also catches an empty work folder left behind.
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

TEST_F(BackupServiceTest, RequiredSpaceCountsTheCopyTheArchiveAndTheContainer) {
  // The copy takes 100 and the archive up to 100 + 50, counted as if nothing shrank: 250. With a
  // password the container needs another 150, which makes 400, because all three can lie on the
  // disk together.
  EXPECT_EQ(BackupService::requiredBytes(100, 50, false), 100 + 150);
  EXPECT_EQ(BackupService::requiredBytes(100, 50, true), 100 + 150 + 150);
}

TEST_F(BackupServiceTest, CancelAtEachPhaseLeavesNothingInTheTemporaryFolder) {
  writeWorkspace();
  // The fraction after which the test cancels: at the start (the copy),
  // inside the archive, and inside the sealing.
  for (const double at : {0.0, 0.3, 0.8}) {
    SCOPED_TRACE(at);
    // A new token for each round: one already cancelled would stop the next backup at its start,
    // and the later phases would not be reached.
    CancelToken cancel;
    BackupService::Options options;
    // With no password there is no sealing, and 0.8 would fall into another phase.
    options.password = BackupPassword("correct horse battery");
    const BackupProblem problem = problemOf(service(), std::move(options), &cancel, [&](double p) {
      // Cancels from inside the progress report, so the backup is surely under way and has got at
      // least this far.
      if (p >= at) cancel.cancel();
    });
    EXPECT_EQ(problem, BackupProblem::cancelled);
    EXPECT_TRUE(std::filesystem::is_empty(tmp())) << filesUnder(tmp()).size();
  }
}

TEST_F(BackupServiceTest, CancelledBeforeTheStartWritesNothing) {
  CancelToken cancel;
  // Cancelled before the service sees it, so the backup must notice the token without a progress
  // report to prompt it.
  cancel.cancel();
  EXPECT_EQ(problemOf(service(), {}, &cancel), BackupProblem::cancelled);
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

TEST_F(BackupServiceTest, UnexpectedFailureIsLoggedAndReportedAsDamaged) {
  // The live database is gone: the copy cannot even open.
  awaitTask(db->closeQuietly());
  db.reset();
  // The connection was closed first, so nothing holds the file and the backup finds no database at
  // its path.
  std::filesystem::remove(database());
  EXPECT_EQ(problemOf(service()), BackupProblem::damaged);
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
  // The user gets only the general sentence for a damaged backup, so the log has to keep the real
  // cause.
  EXPECT_FALSE(log->codes("backup").empty());
}

}  // namespace
}  // namespace vellumo::testing
