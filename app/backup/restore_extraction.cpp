/*
 * Unpacks a backup archive by working from its manifest: the records become a list of target
 * paths, and each record is looked up in the zip index, streamed to disk and hashed on the way.
 * Entries the manifest does not list are left unread. The names are all checked before the first
 * file is written, so a bad one fails while the target holds nothing but folders. The first
 * failure ends the run by exception and leaves earlier files in place.
 */
#include "backup/restore_extraction.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/backup_format.h"
#include "backup/file_hash.h"
#include "backup/zip_reader.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

// The record points into the manifest, which must outlive the list of targets.
struct ExtractionTarget {
  const BackupFileEntry* record;
  fs::path path;
};

std::vector<ExtractionTarget> targetsOf(const BackupManifest& manifest, const fs::path& target) {
  std::vector<ExtractionTarget> targets;
  targets.push_back({&manifest.database, target / RestoreExtraction::kDatabaseFile});
  const fs::path attachments = target / RestoreExtraction::kAttachmentsFolder;
  for (const BackupFileEntry& record : manifest.attachments) {
    // The file's name is only ever the checked hash and extension, never
    // anything else the archive says.
    if (!BackupFormat::attachmentEntryHash(record.name)) throw BackupException(BackupProblem::invalid);
    // The prefix is cut because the path already ends in the folder: "attachments/x.png" becomes
    // x.png inside it.
    targets.push_back({&record, attachments / record.name.substr(BackupFormat::kAttachmentFolder.size())});
  }
  return targets;
}

void writeVerified(const ZipReader& reader, const ZipIndex& index, const ExtractionTarget& target) {
  const BackupFileEntry& record = *target.record;
  const auto found = index.find(record.name);
  // Compared before the output is opened, so a mismatch creates no file.
  if (found == index.end() || found->second.size != record.size) throw BackupException(BackupProblem::damaged);
  Sha256Digest digest;
  std::int64_t written = 0;
  {
    WriteFile out(target.path);
    try {
      reader.read(found->second, [&](std::string_view piece) {
        written += static_cast<std::int64_t>(piece.size());
        // Counted before writing: with a declared size of 10 and two pieces of 8, the second makes
        // 16 and is never written.
        if (written > record.size) throw BackupException(BackupProblem::damaged);
        digest.update(piece);
        out.write(piece);
      });
      out.finish();
    } catch (const BackupException&) {
      throw;
    } catch (...) {
      throw BackupException(BackupProblem::damaged);
    }
  }
  // Catches an entry that ended early, which the check inside the loop lets through.
  if (written != record.size || digest.finishHex() != record.sha256) throw BackupException(BackupProblem::damaged);
}

}  // namespace

void RestoreExtraction::extractVerified(const fs::path& archivePath, const BackupManifest& manifest,
                                        const fs::path& target, const std::function<void(double)>& onProgress,
                                        const std::function<bool()>& isCancelled) {
  const ZipReader reader(archivePath);
  const ZipIndex index = reader.index();
  fs::create_directories(target / kAttachmentsFolder);
  const std::vector<ExtractionTarget> targets = targetsOf(manifest, target);
  // At least 1, so that a manifest of zero bytes does not divide by zero.
  const double total = static_cast<double>(std::max<std::int64_t>(manifest.totalBytes(), 1));
  std::int64_t done = 0;
  for (const ExtractionTarget& each : targets) {
    if (isCancelled && isCancelled()) throw BackupException(BackupProblem::cancelled);
    writeVerified(reader, index, each);
    done += each.record->size;
    if (onProgress) onProgress(static_cast<double>(done) / total);
  }
}

}  // namespace vellumo
