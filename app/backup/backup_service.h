// BackupService: makes a backup of the live workspace.
//
// A second connection on a worker copies the live database with
// "VACUUM INTO" into an unsynced scratch file (the database's own worker
// keeps serving saves meanwhile, and no flush of the copy holds them up);
// the copy is counted and its attachment rows name the files the archive
// takes. The archive is written on the same worker; with a password it is
// then sealed into a container on a second one. Before anything is written
// the free space of the temporary folder's volume is checked against what
// the backup will need.
//
// Every failure removes the work folder, once the worker has stopped, and is
// raised as a BackupException (an unexpected error is logged under "backup"
// and becomes damaged; a full disk becomes noSpace). On success the work
// folder stays with the result in it, for the move to its destination.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backup/backup_crypto.h"
#include "backup/backup_free_space.h"
#include "platform/package_info.h"

namespace vellumo {

class CancelToken;
class Clock;

struct BackupResult {
  std::filesystem::path path;  // the finished file, in the work folder or the output folder
  bool isProtected = false;    // a container
};

class BackupService {
 public:
  // The app's version and build number joined by "+".
  static constexpr const char* kAppVersion = PackageInfo::kVersionAndBuild;
  static constexpr int kSchemaVersion = 4;
  // The part of the progress the archive takes when the backup is sealed.
  static constexpr double kSealedArchiveShare = 0.55;

  struct Collaborators {
    std::filesystem::path liveDatabase;       // the workspace's database file
    std::filesystem::path attachmentsFolder;  // where its attachment files are
    std::filesystem::path tmpFolder;          // where work folders go
    const Clock* clock = nullptr;
    FreeSpaceQuery freeSpace = systemFreeSpace;
    std::string appVersion = kAppVersion;
  };
  struct Options {
    std::optional<BackupPassword> password;
    std::optional<std::filesystem::path> outputFolder;
    std::optional<std::string> appPlatform;
  };

  explicit BackupService(Collaborators collaborators) : with_(std::move(collaborators)) {}

  // `cancel` (may be null) must outlive the task; `onProgress` hears
  // fractions 0 … 1 on this thread.
  QCoro::Task<BackupResult> createBackup(CancelToken* cancel, std::function<void(double)> onProgress,
                                         Options options);

  // The free space a backup needs: the copy of the database beside the
  // archive, and with a password the container beside the archive.
  static std::int64_t requiredBytes(std::int64_t databaseBytes, std::int64_t attachmentBytes, bool sealed);

 private:
  Collaborators with_;
};

}  // namespace vellumo
