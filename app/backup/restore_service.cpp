/*
 * Runs a restore as one coroutine on the calling thread that hands blocking steps to workers and
 * awaits them in turn: space check, undo copy, extraction, database check, upgrade, clearing of
 * marks, swap. The steps share the prepared backup's folder, where the undo archive is made and
 * the files are unpacked. Failures up to the swap are gathered in one place, which empties that
 * folder before passing the failure on. The cancel token is looked at for the last time just
 * before the swap.
 */
#include "backup/restore_service.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "backup/background_task.h"
#include "backup/backup_worker_end.h"
#include "backup/backup_exception.h"
#include "backup/cancel_token.h"
#include "backup/restore_database_check.h"
#include "backup/restore_extraction.h"
#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "platform/cross_thread_call.h"
#include "store/swap/database_probe.h"
#include "store/swap/workspace_swap_steps.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRestoreArea = "restore";
// With an undo copy the backup fills 0 to 0.4 of the progress and extraction 0.4 to 0.95. The
// database steps report nothing, and 1.0 follows once they are done.
constexpr double kUndoShare = 0.4;
constexpr double kPreparedShare = 0.95;

void throwIfCancelled(const CancelToken& cancel) {
  if (cancel.isCancelled()) throw BackupException(BackupProblem::cancelled);
}

// Puts the new copy in place under its name, then removes every earlier
// one: at no moment is there no undo copy at all.
void installUndoCopy(const fs::path& made, const fs::path& undoFolder, const std::string& name) {
  const fs::path target = undoFolder / name;
  // A rename cannot cross volumes, so both folders must lie on the same one. If it throws, the
  // older copies have not been touched yet.
  fs::rename(made, target);
  for (const auto& entry : fs::directory_iterator(undoFolder)) {
    const std::string base = entry.path().filename().string();
    // Matched by prefix, so files of other kinds in this folder stay.
    if (entry.path() != target && base.starts_with(RestoreService::kUndoPrefix)) fs::remove_all(entry.path());
  }
}

}  // namespace

// The undo path is put together once here, so that later readers can copy it without asking the
// folders object from a worker.
RestoreService::RestoreService(AppFolders& folders, const Clock& clock, Collaborators collaborators)
    : folders_(folders),
      clock_(clock),
      collaborators_(std::move(collaborators)),
      undoFolderPath_(folders.supportFolder() / kSafetyFolder) {}

std::string RestoreService::undoCopyName(std::chrono::sys_time<std::chrono::milliseconds> time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::seconds>(time - day)};
  char stamp[32];
  // Zero padding keeps the width fixed, so names sort in time order, which the search for the
  // newest copy relies on. 2024-03-05 07:08:09.250 UTC gives restore-undo-20240305070809.zip; the
  // milliseconds are dropped.
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02u%02ld%02ld%02ld", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), long(clock.hours().count()), long(clock.minutes().count()),
                long(clock.seconds().count()));
  return std::string(kUndoPrefix) + stamp + ".zip";
}

fs::path RestoreService::undoFolder() { return folders_.subfolder(kSafetyFolder); }

// The archive is built in the work folder and moved to the safety folder only when complete, so a
// failed or cancelled backup leaves the previous undo copy alone.
QCoro::Task<void> RestoreService::keepUndoCopy(const PreparedBackup& prepared, CancelToken& cancel,
                                               const std::function<void(double)>& onProgress) {
  const fs::path safety = undoFolder();
  const fs::path work = prepared.folder / kUndoWorkFolder;
  {
    auto making = runInBackground([work] { fs::create_directories(work); });
    co_await std::move(making);
  }
  fs::path made;
  {
    auto backup = collaborators_.makeBackup(work, cancel, [onProgress](double p) {
      if (onProgress) onProgress(kUndoShare * p);
    });
    made = co_await std::move(backup);
  }
  // Read after the backup has ended, so the stamp tells when the copy was finished, not when it
  // was begun.
  const std::string name = undoCopyName(clock_.now());
  auto installing = runInBackground([made, safety, name] { installUndoCopy(made, safety, name); });
  co_await std::move(installing);
}

// Leaves a checked database and its attachments in the prepared folder, or throws. Whatever an
// earlier step left there on failure is removed by restore().
QCoro::Task<void> RestoreService::prepareFiles(const PreparedBackup& prepared, CancelToken& cancel,
                                               const std::function<void(double)>& onProgress, double base) {
  const fs::path target = prepared.folder / kPreparedFolder;
  auto life = std::make_shared<WorkerLife>();
  std::exception_ptr extraction;
  try {
    // The worker gets its own copies of path and manifest, since after a cancel it can still be
    // running when this await has ended. Progress is fitted between base and 0.95: halfway
    // through, base 0.4 gives 0.675 and base 0 gives 0.475.
    auto extracting = BackgroundTask::run(
        [archive = prepared.archivePath, manifest = prepared.manifest, target](const BackgroundWork& work) {
          RestoreExtraction::extractVerified(archive, manifest, target, work.progressSink(), work.cancelledCheck());
        },
        "restore_extract",
        [onProgress, base](double p) {
          if (onProgress) onProgress(base + p * (kPreparedShare - base));
        },
        &cancel, life);
    co_await std::move(extracting);
  } catch (...) {
    // Kept for later because a coroutine cannot await inside a catch block.
    extraction = std::current_exception();
  }
  if (extraction) {
    // A cancelled extraction settles at once; its worker stops at the next
    // file. The folder may go only once nothing writes into it any more.
    auto ended = workerEnded(life);
    co_await std::move(ended);
    std::rethrow_exception(extraction);
  }

  const fs::path database = target / RestoreExtraction::kDatabaseFile;
  int version = 0;
  {
    auto checking = runInBackground([database] { return RestoreDatabaseCheck::checkDatabase(database, kSchemaVersion); });
    version = co_await std::move(checking);
  }
  // The check has already refused versions above kSchemaVersion, so this leaves 1 to 3; a file at
  // 4 skips the probe.
  if (version < kSchemaVersion) {
    std::exception_ptr upgrade;
    try {
      auto probing = DatabaseProbe::check(database);
      co_await std::move(probing);
    } catch (...) {
      upgrade = std::current_exception();
    }
    if (upgrade) {
      // Logged here because the exception thrown next no longer carries the cause.
      DiagnosticLog::record(kRestoreArea, upgrade);
      throw BackupException(BackupProblem::damaged);
    }
  }
  auto clearing = runInBackground([database] { RestoreDatabaseCheck::clearQuickCheckMarks(database); });
  co_await std::move(clearing);
}

// The backup is taken by value and lives in the coroutine's frame; the token is a reference and
// must outlive the task.
QCoro::Task<RestoreService::Outcome> RestoreService::restore(PreparedBackup prepared, CancelToken& cancel,
                                                            std::function<void(double)> onProgress, bool makeUndo) {
  std::exception_ptr failure;
  try {
    std::optional<std::int64_t> free;
    if (collaborators_.freeSpace) {
      auto asking = runInBackground(collaborators_.freeSpace);
      free = co_await std::move(asking);
    }
    const std::int64_t total = prepared.manifest.totalBytes();
    // With 600 MiB free and a total of 200, 600 - 500 = 100 is less than 200, so it fails and
    // reports 700 MiB as needed.
    if (free && *free - kFreeSpaceMargin < total) {
      throw BackupException(BackupProblem::noSpace, total + kFreeSpaceMargin);
    }
    if (makeUndo) {
      auto keeping = keepUndoCopy(prepared, cancel, onProgress);
      co_await std::move(keeping);
    }
    throwIfCancelled(cancel);
    {
      auto preparing = prepareFiles(prepared, cancel, onProgress, makeUndo ? kUndoShare : 0.0);
      co_await std::move(preparing);
    }
    // The last point where a cancel counts; one that came during the database steps is caught
    // here.
    throwIfCancelled(cancel);
    if (onProgress) onProgress(1.0);
  } catch (const BackupException&) {
    failure = std::current_exception();
  } catch (...) {
    DiagnosticLog::record(kRestoreArea, std::current_exception());
    failure = std::make_exception_ptr(BackupException(BackupProblem::damaged));
  }
  if (failure) {
    // Awaited before the rethrow, so the caller hears of the failure after the clean-up has run.
    auto removing = WorkspaceSwapSteps::clearFolder(prepared.folder, true);
    co_await std::move(removing);
    std::rethrow_exception(failure);
  }
  // From here on nothing can be cancelled: the swap runs to its end. What
  // is left of the work folder (an unsealed archive among it) goes at once
  // rather than at the next start.
  const auto& counts = prepared.manifest.counts;
  bool replaced = false;
  {
    // Reaching this line with makeUndo set means the undo copy was installed, so the flag can be
    // passed on as undoKept.
    auto swapping = collaborators_.swapIn(prepared.folder / kPreparedFolder,
                                          counts.pages + counts.collections + counts.entries, makeUndo);
    replaced = co_await std::move(swapping);
  }
  auto removing = WorkspaceSwapSteps::clearFolder(prepared.folder, true);
  co_await std::move(removing);
  co_return Outcome{replaced};
}

}  // namespace vellumo
