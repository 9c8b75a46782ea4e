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
  RestoreUndo(RestoreService& restore, BackupOpener& opener) : restore_(restore), opener_(opener) {}

  // The newest undo copy (the greatest path among the safety folder's plain
  // files named with the prefix), or none. Blocking: a folder listing.
  std::optional<std::filesystem::path> newestFile();
  // The creation time of the newest undo copy, from its name; none when
  // there is none or its name carries no time.
  std::optional<Time> newest();
  static std::optional<Time> timeOfName(const std::filesystem::path& file);

  // Restores the newest undo copy. Fails with BackupException invalid when
  // there is none, otherwise as the restore does; gives whether the files
  // were replaced.
  QCoro::Task<bool> call(CancelToken& cancel, std::function<void(double)> onProgress);

 private:
  RestoreService& restore_;
  BackupOpener& opener_;
};

}  // namespace vellumo
