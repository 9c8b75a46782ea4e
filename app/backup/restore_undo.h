// RestoreUndo: the undo copy the last restore kept, and bringing it back.
//
// The copy is read where it lies and removed only once the swap has
// replaced the files: a failed or cancelled undo keeps the user's only way
// back. Undoing makes no new undo copy.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace vellumo {

class BackupOpener;
class CancelToken;
class RestoreService;

class RestoreUndo {
 public:
  using Time = std::chrono::sys_time<std::chrono::seconds>;

  // Both must outlive the undo.
  RestoreUndo(RestoreService& restore, BackupOpener& opener);
  RestoreUndo(const RestoreUndo&) = delete;
  RestoreUndo& operator=(const RestoreUndo&) = delete;

  // The folder the undo copies are kept in (its path: a value a worker may
  // be given).
  const std::filesystem::path& folder() const { return folder_; }

  // The newest undo copy in `folder` (the greatest path among its plain
  // files named with the prefix; the folder is made when missing), or none.
  // Blocking: a folder listing, for a worker.
  static std::optional<std::filesystem::path> newestFileIn(const std::filesystem::path& folder);
  // The creation time of the newest undo copy in `folder`, from its name;
  // none when there is none or its name carries no time. Blocking.
  static std::optional<Time> newestIn(const std::filesystem::path& folder);
  std::optional<std::filesystem::path> newestFile() const { return newestFileIn(folder_); }
  std::optional<Time> newest() const { return newestIn(folder_); }
  // newest() on a worker, which is handed the folder's path alone.
  QCoro::Task<std::optional<Time>> newestInBackground() const;
  static std::optional<Time> timeOfName(const std::filesystem::path& file);

  // Restores the newest undo copy. Fails with BackupException invalid when
  // there is none, otherwise as the restore does; gives whether the files
  // were replaced.
  QCoro::Task<bool> call(CancelToken& cancel, std::function<void(double)> onProgress);

 private:
  RestoreService& restore_;
  BackupOpener& opener_;
  std::filesystem::path folder_;
};

}  // namespace vellumo
