#include "backup/backup_archive.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/backup_format.h"
#include "backup/file_hash.h"
#include "backup/zip_reader.h"
#include "backup/zip_writer.h"
#include "log/coded_error.h"

namespace vellumo {

namespace {

struct KeptSource {
  std::string entryName;
  std::string hash;
  std::filesystem::path path;
  std::int64_t size = 0;
};

std::vector<KeptSource> keptSources(const BackupArchiveJob& job) {
  std::vector<KeptSource> kept;
  for (const auto& source : job.attachmentSources) {
    std::string entryName = std::string(BackupFormat::kAttachmentFolder) + source.name;
    const auto hash = BackupFormat::attachmentEntryHash(entryName);
    if (!hash) continue;
    std::error_code error;
    if (!std::filesystem::is_regular_file(source.path, error)) continue;
    const auto size = std::filesystem::file_size(source.path, error);
    // A file over the attachment limit would make the whole archive one
    // that no reader accepts; it is left out like a missing one.
    if (error || size > static_cast<std::uintmax_t>(BackupFormat::kMaxAttachmentBytes)) continue;
    kept.push_back({std::move(entryName), *hash, source.path, static_cast<std::int64_t>(size)});
  }
  return kept;
}

}  // namespace

BackupManifest BackupArchive::write(const BackupArchiveJob& job, const std::function<void(double)>& onProgress,
                                    const std::function<bool()>& isCancelled) {
  auto checkCancelled = [&] {
    if (isCancelled && isCancelled()) throw BackupException(BackupProblem::cancelled);
  };
  const auto& path = job.archivePath;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  removeFileQuietly(path);

  const std::vector<KeptSource> kept = keptSources(job);
  const auto databaseSize = static_cast<std::int64_t>(std::filesystem::file_size(job.databasePath));
  // Readers refuse a larger database entry: such an archive could never be
  // restored, so none is written.
  if (databaseSize > BackupFormat::kMaxDatabaseBytes)
    throw std::length_error("the database is larger than a backup archive may hold: " + job.databasePath.string());
  std::int64_t attachmentBytes = 0;
  for (const auto& source : kept) attachmentBytes += source.size;
  const double total = std::max<double>(1.0, 2.0 * static_cast<double>(databaseSize) + static_cast<double>(attachmentBytes));
  std::int64_t count = 0;

  checkCancelled();
  const std::string databaseHash = FileHash::sha256(job.databasePath, [&](std::int64_t bytes) {
    count += bytes;
    if (onProgress) onProgress(static_cast<double>(count) / total);
    checkCancelled();
  });

  BackupManifest manifest;
  manifest.formatVersion = BackupFormat::kFormatVersion;
  manifest.appVersion = job.appVersion;
  manifest.appPlatform = job.appPlatform;
  manifest.schemaVersion = job.schemaVersion;
  manifest.createdAt = job.createdAt;
  manifest.counts = job.counts;
  manifest.database = {std::string(BackupFormat::kDatabaseEntry), databaseSize, databaseHash};
  for (const auto& source : kept) manifest.attachments.push_back({source.entryName, source.size, source.hash});
  const std::string manifestText = manifest.toText();

  checkCancelled();
  try {
    ZipWriter writer(path);
    writer.addText(BackupFormat::kManifestEntry, manifestText);
    // Each file entry takes exactly the length the manifest names, so a
    // file that grows meanwhile cannot make the archive disagree with it.
    writer.addFile(BackupFormat::kDatabaseEntry, job.databasePath, databaseSize, ZipWriter::Method::deflate);
    for (const auto& source : kept) writer.addFile(source.entryName, source.path, source.size, ZipWriter::Method::store);
    // libzip writes every entry when the archive closes: the byte count then
    // grows with the share of the close that is done.
    const double done = static_cast<double>(count);
    const double span = static_cast<double>(databaseSize + attachmentBytes);
    writer.close(
        [&](double fraction) {
          if (onProgress) onProgress(std::min(1.0, (done + fraction * span) / total));
        },
        isCancelled);
  } catch (...) {
    removeFileQuietly(path);
    throw;
  }
  if (onProgress) onProgress(1.0);
  return manifest;
}

BackupManifest BackupArchive::readManifest(const std::filesystem::path& path) {
  const ZipReader reader(path);
  const ZipIndex index = reader.index();
  const auto manifestEntry = index.find(BackupFormat::kManifestEntry);
  if (manifestEntry == index.end() || manifestEntry->second.size > BackupFormat::kMaxManifestBytes)
    throw BackupException(BackupProblem::invalid);
  std::string text;
  text.reserve(static_cast<std::size_t>(manifestEntry->second.size));
  try {
    reader.read(manifestEntry->second, [&](std::string_view piece) { text.append(piece); });
  } catch (const BackupException&) {
    throw BackupException(BackupProblem::invalid);
  }
  // The JSON reader refuses malformed UTF-8, so a text that is not strict
  // UTF-8 is invalid like any malformed manifest.
  BackupManifest manifest = BackupManifest::parse(text);

  const auto database = index.find(BackupFormat::kDatabaseEntry);
  if (database == index.end() || database->second.size != manifest.database.size)
    throw BackupException(BackupProblem::damaged);
  std::set<std::string_view> named;
  for (const auto& attachment : manifest.attachments) {
    const auto entry = index.find(attachment.name);
    if (entry == index.end() || entry->second.size != attachment.size) throw BackupException(BackupProblem::damaged);
    named.insert(attachment.name);
  }
  for (const auto& [name, entry] : index) {
    if (name == BackupFormat::kManifestEntry || name == BackupFormat::kDatabaseEntry) continue;
    if (!named.contains(name)) throw BackupException(BackupProblem::invalid);
  }
  return manifest;
}

}  // namespace vellumo
