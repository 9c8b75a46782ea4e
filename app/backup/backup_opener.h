// BackupOpener: a backup file the user wants to restore, made ready without
// touching the live workspace. A protected file is unsealed into a private
// work folder; the archive's manifest is read and checked on a worker.
//
//   auto prepared = co_await scope.await([&] { return opener.open(path, password, progress, &cancel); });
//   ... show the preview, restore, or:
//   co_await scope.await([&] { return opener.discard(prepared); });
//
// UI thread only; file work runs on workers.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "backup/backup_crypto.h"
#include "backup/backup_manifest.h"

namespace vellumo {

class AppFolders;
class CancelToken;

// One opened backup, owned by whoever opened it until its restore ends or
// it is discarded.
struct PreparedBackup {
  // The plain archive to restore from: the chosen file, or the unsealed
  // "backup.zip" inside the work folder.
  std::filesystem::path archivePath;
  BackupManifest manifest;
  // "restore-" + a new id inside the temporary folder.
  std::filesystem::path folder;
  // The length of the chosen file (of the container for a protected one).
  std::int64_t fileSize = 0;
};

class BackupOpener {
 public:
  static constexpr const char* kFolderPrefix = "restore-";
  static constexpr const char* kUnsealedName = "backup.zip";
  static constexpr const char* kTemporaryFolder = "tmp";

  // `folders` must outlive the opener.
  explicit BackupOpener(AppFolders& folders) : folders_(folders) {}
  BackupOpener(const BackupOpener&) = delete;
  BackupOpener& operator=(const BackupOpener&) = delete;

  // Whether the file begins with the protected container's magic. Blocking
  // (twelve bytes); a file that cannot be read raises BackupException
  // invalid.
  static bool isProtected(const std::filesystem::path& path);

  // Prepares the backup at `path`. A protected file needs `password` (none
  // gives wrongPassword without reading it). Fails with BackupException
  // (invalid, wrongPassword, newerVersion, damaged, cancelled); any other
  // failure is logged under "restore" and becomes invalid. After a failure
  // no work folder is left.
  QCoro::Task<PreparedBackup> open(std::filesystem::path path, std::optional<BackupPassword> password = std::nullopt,
                                   std::function<void(double)> onProgress = {}, CancelToken* cancel = nullptr);

  // Completes once the work folder is gone.
  static QCoro::Task<void> discard(PreparedBackup prepared);

 private:
  AppFolders& folders_;
};

}  // namespace vellumo
