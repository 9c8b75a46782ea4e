// RestoreExtraction: the files of a backup archive written into a folder,
// each checked against the manifest while it is written.
//
// Everything about the archive is outside input: an entry stops at the
// size its manifest record declares (content past it is never written), a
// file's name comes only from the record's checked name, and a file whose
// size or SHA-256 differs from its record is damaged. Blocking and touching
// only files: run it on a worker.
#pragma once

#include <filesystem>
#include <functional>

#include "backup/backup_manifest.h"

namespace vellumo {

struct RestoreExtraction {
  // The database's name inside the target folder, and the folder that holds
  // each attachment under its archive name less "attachments/".
  static constexpr const char* kDatabaseFile = "vellumo.sqlite";
  static constexpr const char* kAttachmentsFolder = "attachments";

  // Writes the manifest's database and then its attachments, in manifest
  // order, into `target`. `onProgress` gets (bytes done) / (total bytes)
  // once per file; `isCancelled` (may be empty) is asked before each file
  // and a yes ends with BackupException cancelled. Raises BackupException
  // damaged for an entry that is missing, unreadable, too long or too short,
  // or whose hash differs; invalid for a record name outside the format.
  // The target folder is the caller's to remove after a failure.
  static void extractVerified(const std::filesystem::path& archivePath, const BackupManifest& manifest,
                              const std::filesystem::path& target, const std::function<void(double)>& onProgress,
                              const std::function<bool()>& isCancelled = {});
};

}  // namespace vellumo
