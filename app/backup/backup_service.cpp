#include "backup/backup_service.h"

#include <QDateTime>

#include <sqlite3.h>
#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include "backup/background_task.h"
#include "backup/backup_archive.h"
#include "backup/backup_file_names.h"
#include "backup/backup_files.h"
#include "backup/backup_format.h"
#include "backup/backup_worker_end.h"
#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"
#include "store/swap/storage_counts.h"

namespace vellumo {
namespace {

constexpr const char* kAttachmentFiles = "SELECT DISTINCT sha256, ext FROM attachments ORDER BY sha256, ext";
constexpr const char* kCopyDatabase = "VACUUM INTO ?";
// The copy takes this connection's sync setting, and with the live file's
// it would end by flushing the whole copy to the disk at once: every save
// committing meanwhile then waits behind that flush. The copy is scratch,
// read back for the archive and removed, so it is never synced. The setting
// belongs to this connection alone, which writes nothing to the live file.
constexpr const char* kCopyUnsynced = "PRAGMA synchronous = OFF";
// How many engine steps run between two looks at the cancel flag during the
// copy.
constexpr int kCancelCheckSteps = 4096;

// What the archive worker is handed: plain values only.
struct ArchivePlan {
  std::filesystem::path liveDatabase;
  std::filesystem::path attachmentsFolder;
  std::filesystem::path workFolder;
  std::filesystem::path archivePath;
  bool sealed = false;
  double split = 1.0;
  std::string appVersion;
  BackupManifest::Time createdAt{};
  std::optional<std::string> appPlatform;
  FreeSpaceQuery freeSpace;
};

std::int64_t sizeOrZero(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

std::vector<BackupArchiveJob::AttachmentSource> attachmentSources(SqliteConnection& connection,
                                                                  const std::filesystem::path& folder) {
  std::vector<BackupArchiveJob::AttachmentSource> sources;
  for (const SqlRow& row : connection.select(kAttachmentFiles)) {
    const auto sha = row.optionalText("sha256");
    if (!sha) continue;
    const std::string ext = row.optionalText("ext").value_or("");
    std::string name = ext.empty() ? *sha : *sha + "." + ext;
    // Only names of the archive's attachment pattern: a row naming a path
    // outside the folder never reaches the file system.
    if (!BackupFormat::attachmentEntryHash(std::string(BackupFormat::kAttachmentFolder) + name)) continue;
    sources.push_back({name, folder / name});
  }
  return sources;
}

int stopWhenCancelled(void* work) { return static_cast<const BackgroundWork*>(work)->isCancelled() ? 1 : 0; }

// The database copy, checked against the free space first, on the worker.
void copyDatabase(const ArchivePlan& plan, const BackgroundWork& work, const std::filesystem::path& copy) {
  SqliteConnection live(plan.liveDatabase, SqliteConnection::Mode::readWrite);
  // Without syncs this connection must never write the live file: were it
  // the last one open, its close would otherwise move the log into the file
  // unsynced and delete the log. The log then stays for the next opening.
  sqlite3_db_config(live.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::int64_t attachmentBytes = 0;
  for (const auto& source : attachmentSources(live, plan.attachmentsFolder)) attachmentBytes += sizeOrZero(source.path);
  const std::int64_t databaseBytes =
      sizeOrZero(plan.liveDatabase) + sizeOrZero(plan.liveDatabase.string() + "-wal");
  const std::int64_t required = BackupService::requiredBytes(databaseBytes, attachmentBytes, plan.sealed);
  if (plan.freeSpace) {
    const auto free = plan.freeSpace(plan.workFolder);
    if (free && *free < required) throw BackupException(BackupProblem::noSpace, required);
  }
  sqlite3_progress_handler(live.handle(), kCancelCheckSteps, &stopWhenCancelled,
                           const_cast<BackgroundWork*>(&work));
  try {
    live.execute(kCopyUnsynced);
    live.execute(kCopyDatabase, {copy.string()});
  } catch (const SqliteException& error) {
    if (work.isCancelled()) throw BackupException(BackupProblem::cancelled);
    if (isOutOfSpace(error)) throw BackupException(BackupProblem::noSpace, required);
    throw;
  }
  sqlite3_progress_handler(live.handle(), 0, nullptr, nullptr);
  live.close();
}

// Gives this thread's disk reads and writes the lowest best-effort priority:
// a save's sync then waits less behind a backup reading the whole workspace.
// Where the system has no such priority, nothing changes.
void yieldDiskToSaves() {
#ifdef __linux__
  constexpr int kWhoThread = 1;  // IOPRIO_WHO_PROCESS with a thread id
  constexpr int kBestEffortLowest = (2 << 13) | 7;
  ::syscall(SYS_ioprio_set, kWhoThread, 0, kBestEffortLowest);
#endif
}

// Copy, count, list and write the archive; gives the archive's path.
std::filesystem::path writeArchive(const ArchivePlan& plan, const BackgroundWork& work) {
  yieldDiskToSaves();
  std::filesystem::create_directories(plan.workFolder);
  work.progress(0.0);
  const std::filesystem::path copy = plan.workFolder / AppDatabase::kFileName;
  copyDatabase(plan, work, copy);
  if (work.isCancelled()) throw BackupException(BackupProblem::cancelled);

  // Counted and listed on the copy: the manifest describes exactly the
  // database it goes with, whatever was saved since.
  BackupArchiveJob job;
  {
    SqliteConnection snapshot(copy, SqliteConnection::Mode::readWrite);
    job.counts = StorageCounts::load([&snapshot](const std::string& sql) { return snapshot.select(sql); });
    job.attachmentSources = attachmentSources(snapshot, plan.attachmentsFolder);
    snapshot.close();
  }
  job.databasePath = copy;
  job.archivePath = plan.archivePath;
  job.appVersion = plan.appVersion;
  job.schemaVersion = BackupService::kSchemaVersion;
  job.createdAt = plan.createdAt;
  job.appPlatform = plan.appPlatform;
  const double split = plan.split;
  try {
    BackupArchive::write(
        job, [&work, split](double p) { work.progress(0.02 + p * (split - 0.02)); }, work.cancelledCheck());
  } catch (const BackupException&) {
    throw;
  } catch (const std::exception& error) {
    if (isOutOfSpace(error)) throw BackupException(BackupProblem::noSpace);
    throw;
  }
  removeFileQuietly(copy);
  return plan.archivePath;
}

QCoro::Task<void> removeFolder(std::filesystem::path folder) {
  auto removal = runInBackground([folder = std::move(folder)] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  co_await std::move(removal);
}

}  // namespace

std::int64_t BackupService::requiredBytes(std::int64_t databaseBytes, std::int64_t attachmentBytes, bool sealed) {
  const std::int64_t archive = databaseBytes + attachmentBytes;
  return databaseBytes + archive + (sealed ? archive : 0);
}

QCoro::Task<BackupResult> BackupService::createBackup(CancelToken* cancel, std::function<void(double)> onProgress,
                                                      Options options) {
  const Clock::TimePoint now = with_.clock->now();
  const QDate localDate = QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count()).date();
  const bool sealed = options.password.has_value();

  ArchivePlan plan;
  plan.liveDatabase = with_.liveDatabase;
  plan.attachmentsFolder = with_.attachmentsFolder;
  plan.workFolder = BackupFileNames::workFolder(with_.tmpFolder, "backup-");
  const std::filesystem::path folder = options.outputFolder.value_or(plan.workFolder);
  plan.archivePath = folder / BackupFileNames::backupFileName(localDate, false);
  plan.sealed = sealed;
  plan.split = sealed ? kSealedArchiveShare : 1.0;
  plan.appVersion = with_.appVersion;
  plan.createdAt = std::chrono::time_point_cast<std::chrono::microseconds>(now);
  plan.appPlatform = options.appPlatform;
  plan.freeSpace = with_.freeSpace;
  const std::filesystem::path workFolder = plan.workFolder;
  const std::filesystem::path archivePath = plan.archivePath;
  const std::filesystem::path containerPath = folder / BackupFileNames::backupFileName(localDate, true);
  const double split = plan.split;

  std::exception_ptr failure;
  // A run refuses to start when the token is already cancelled: then there
  // is no worker whose end could be awaited.
  const auto lifeOfNextRun = [cancel] {
    return cancel && cancel->isCancelled() ? nullptr : std::make_shared<WorkerLife>();
  };
  std::shared_ptr<WorkerLife> life = lifeOfNextRun();
  try {
    auto archiving = BackgroundTask::run([plan = std::move(plan)](const BackgroundWork& work) {
      return writeArchive(plan, work);
    }, "backup_zip", onProgress, cancel, life);
    co_await std::move(archiving);
    if (!sealed) {
      if (onProgress) onProgress(1.0);
      co_return BackupResult{archivePath, false};
    }
    auto archived = workerEnded(life);
    co_await std::move(archived);
    life = lifeOfNextRun();
    auto sealing = BackgroundTask::run(
        [password = *options.password, archivePath, containerPath](const BackgroundWork& work) {
          yieldDiskToSaves();
          try {
            BackupCrypto::encryptFile(password, archivePath, containerPath, work.cancelledCheck(),
                                      [&work](double p) { work.progress(p); });
          } catch (const BackupException&) {
            removeFileQuietly(archivePath);
            throw;
          } catch (const std::exception& error) {
            removeFileQuietly(archivePath);
            if (isOutOfSpace(error)) throw BackupException(BackupProblem::noSpace);
            throw;
          }
          removeFileQuietly(archivePath);
        },
        "backup_seal", [onProgress, split](double p) {
          if (onProgress) onProgress(split + p * (1 - split));
        },
        cancel, life);
    co_await std::move(sealing);
    if (onProgress) onProgress(1.0);
    co_return BackupResult{containerPath, true};
  } catch (...) {
    failure = std::current_exception();
  }

  // The worker may still be writing after a cancel settled the run.
  auto stopped = workerEnded(life);
  co_await std::move(stopped);
  auto removing = removeFolder(workFolder);
  co_await std::move(removing);
  try {
    std::rethrow_exception(failure);
  } catch (const BackupException&) {
    throw;
  } catch (const std::exception& error) {
    DiagnosticLog::record("backup", error);
  } catch (...) {
    DiagnosticLog::record("backup", std::current_exception());
  }
  throw BackupException(BackupProblem::damaged);
}

}  // namespace vellumo
