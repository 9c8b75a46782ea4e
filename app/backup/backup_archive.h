// BackupArchive: writing a backup archive (manifest, database, attachment
// files) and reading its manifest back with every check of the format.
// Both are blocking and touch only files; run them on a worker.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_manifest.h"

namespace vellumo {

// Everything the writer needs, built on the UI side and handed over by value.
struct BackupArchiveJob {
  struct AttachmentSource {
    std::string name;  // "<sha256>[.<ext>]", the file name inside attachments/
    std::filesystem::path path;
  };
  std::filesystem::path databasePath;
  std::vector<AttachmentSource> attachmentSources;
  std::filesystem::path archivePath;
  std::string appVersion;
  int schemaVersion = 0;
  BackupManifest::Time createdAt{};
  BackupCounts counts;
  std::optional<std::string> appPlatform;
};

struct BackupArchive {
  // Writes the archive at job.archivePath and returns its manifest.
  // `onProgress` gets fractions from 0 to 1; `isCancelled` (may be empty) is
  // asked between steps and while the zip is written, and a yes ends the
  // write with BackupException cancelled. On any failure no file is left at
  // the archive path and the failure is raised again.
  static BackupManifest write(const BackupArchiveJob& job, const std::function<void(double)>& onProgress,
                              const std::function<bool()>& isCancelled = {});

  // The manifest of the zip at `path`, checked against the archive's entries;
  // raises BackupException invalid, damaged or newerVersion.
  static BackupManifest readManifest(const std::filesystem::path& path);
};

}  // namespace vellumo
