// RestoreService: a prepared backup made the live workspace.
//
// Nothing live changes before the last step: the service checks the free
// space, keeps an undo copy of the current workspace (a plain backup in the
// safety folder), extracts the archive into the work folder while checking
// every file against the manifest, checks the extracted database (integrity,
// schema version, no triggers or views of its own), upgrades an older one,
// removes the maintenance marks, and only then hands the files to the
// workspace swap. A failure before the swap leaves the live data as it was
// and removes the work folder.
//
// UI thread only; file and database work runs on workers.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backup/backup_opener.h"

namespace vellumo {

class AppFolders;
class CancelToken;
class Clock;

class RestoreService {
 public:
  // Added to the manifest's total before it is compared with the free space.
  static constexpr std::int64_t kFreeSpaceMargin = 500LL * 1024 * 1024;
  static constexpr int kSchemaVersion = 4;
  static constexpr const char* kUndoPrefix = "restore-undo-";
  static constexpr const char* kSafetyFolder = "safety";
  static constexpr const char* kUndoWorkFolder = "undo";
  static constexpr const char* kPreparedFolder = "prepared";

  struct Collaborators {
    // Free bytes on the data folder's volume, or none when it cannot be
    // told (then there is no space check). Runs on a worker.
    std::function<std::optional<std::int64_t>()> freeSpace;
    // Writes a plain backup of the live workspace into the folder and gives
    // the archive's path; fails with the backup's problem.
    std::function<QCoro::Task<std::filesystem::path>(std::filesystem::path folder, CancelToken& cancel,
                                                     std::function<void(double)> onProgress)>
        makeBackup;
    // Replaces the live workspace with the prepared folder's files; true
    // when the files were replaced, false when the swap kept the old ones.
    // `undoKept`: an undo copy of the workspace being replaced was kept.
    std::function<QCoro::Task<bool>(std::filesystem::path preparedFolder, std::int64_t restoredCount, bool undoKept)>
        swapIn;
  };

  // What a finished restore did.
  struct Outcome {
    bool replaced = false;
  };

  // `folders` and `clock` must outlive the service.
  RestoreService(AppFolders& folders, const Clock& clock, Collaborators collaborators);
  RestoreService(const RestoreService&) = delete;
  RestoreService& operator=(const RestoreService&) = delete;

  // Restores `prepared`; with `makeUndo` an undo copy of the live workspace
  // is kept first. Progress goes from 0 to 1 before the swap. Fails with
  // BackupException (noSpace with the bytes needed, cancelled, damaged,
  // newerVersion, or the undo backup's problem); any other failure before
  // the swap is logged under "restore" and becomes damaged. The swap itself
  // never fails: its outcome says whether the files were replaced.
  QCoro::Task<Outcome> restore(PreparedBackup prepared, CancelToken& cancel, std::function<void(double)> onProgress,
                               bool makeUndo = true);

  // The undo copy's name for a creation time: the prefix, the UTC time as
  // yyyyMMddHHmmss, ".zip".
  static std::string undoCopyName(std::chrono::sys_time<std::chrono::milliseconds> time);
  // The undo folder, created when missing (blocking).
  std::filesystem::path undoFolder();
  // Its path alone, fixed for the service's life: what a worker is given.
  const std::filesystem::path& undoFolderPath() const { return undoFolderPath_; }

 private:
  QCoro::Task<void> keepUndoCopy(const PreparedBackup& prepared, CancelToken& cancel,
                                 const std::function<void(double)>& onProgress);
  QCoro::Task<void> prepareFiles(const PreparedBackup& prepared, CancelToken& cancel,
                                 const std::function<void(double)>& onProgress, double base);

  AppFolders& folders_;
  const Clock& clock_;
  Collaborators collaborators_;
  std::filesystem::path undoFolderPath_;
};

}  // namespace vellumo
