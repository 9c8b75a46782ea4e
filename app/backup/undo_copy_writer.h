// UndoCopyWriter: the plain backup of the live workspace that a restore
// keeps as its undo copy: a consistent copy of the database (VACUUM INTO)
// and the attachment files, written as a backup archive on a worker.
//
// UI thread only; the database copy runs on the database's worker and the
// archive on a worker of its own.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>

#include "backup/backup_manifest.h"
#include "platform/package_info.h"

namespace vellumo {

class AppDatabase;
class CancelToken;

struct UndoCopyWriter {
  static constexpr const char* kArchiveName = "restore-undo.zip";
  static constexpr const char* kAppVersion = PackageInfo::kVersionAndBuild;
  static constexpr const char* kAppPlatform = "linux";

  // Writes the archive into `folder` (which exists) and gives its path.
  // Fails with BackupException cancelled when `cancel` fires, or with what
  // the copy or the archive failed with; then the folder holds no archive.
  static QCoro::Task<std::filesystem::path> write(AppDatabase& database, std::filesystem::path attachmentsFolder,
                                                  std::filesystem::path folder, CancelToken& cancel,
                                                  std::function<void(double)> onProgress, BackupManifest::Time now);
};

}  // namespace vellumo
