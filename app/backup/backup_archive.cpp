#include "backup/backup_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/backup_format.h"
#include "backup/file_hash.h"
#include "backup/zip_reader.h"
#include "diagnostics/coded_error.h"

namespace vellumo {

namespace {

// Deflate's usual level: libzip's own default is the slowest level, which
// costs a large database several times the time for a few per cent.
constexpr zip_uint32_t kDeflateLevel = 6;
// Regular file, rw-r--r--, in the high half of the external attributes.
constexpr zip_uint32_t kEntryAttributes = (S_IFREG | 0644u) << 16;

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

[[noreturn]] void failZip(zip_t* archive, const std::filesystem::path& path) {
  throw FileSystemError(std::string("zip failed: ") + zip_strerror(archive) + ": " + path.string(), std::nullopt);
}

// Adds a file entry from `source` (which the archive then owns) with the
// given method and the regular-file mode.
void addEntry(zip_t* archive, const std::filesystem::path& path, std::string_view name, zip_source_t* source,
              zip_int32_t method) {
  if (!source) failZip(archive, path);
  const zip_int64_t index = zip_file_add(archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    failZip(archive, path);
  }
  const auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, at, method, method == ZIP_CM_DEFLATE ? kDeflateLevel : 0) != 0 ||
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kEntryAttributes) != 0)
    failZip(archive, path);
}

struct CloseProgress {
  const std::function<void(double)>* onProgress;
  const std::function<bool()>* isCancelled;
  double done;
  double span;
  double total;
};

void onCloseProgress(zip_t*, double fraction, void* state) {
  const auto* p = static_cast<CloseProgress*>(state);
  if (*p->onProgress) (*p->onProgress)(std::min(1.0, (p->done + fraction * p->span) / p->total));
}

int onCloseCancel(zip_t*, void* state) {
  const auto* p = static_cast<CloseProgress*>(state);
  return *p->isCancelled && (*p->isCancelled)() ? 1 : 0;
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
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw FileSystemError("zip_open failed: " + path.string(), std::nullopt);
  try {
    addEntry(archive, path, BackupFormat::kManifestEntry,
             zip_source_buffer(archive, manifestText.data(), manifestText.size(), 0), ZIP_CM_DEFLATE);
    // Each file entry takes exactly the length the manifest names, so a
    // file that grows meanwhile cannot make the archive disagree with it.
    addEntry(archive, path, BackupFormat::kDatabaseEntry, zip_source_file(archive, job.databasePath.c_str(), 0, databaseSize),
             ZIP_CM_DEFLATE);
    for (const auto& source : kept)
      addEntry(archive, path, source.entryName, zip_source_file(archive, source.path.c_str(), 0, source.size), ZIP_CM_STORE);
    // libzip writes every entry when the archive closes: the byte count then
    // grows with the share of the close that is done.
    CloseProgress progress{&onProgress, &isCancelled, static_cast<double>(count),
                           static_cast<double>(databaseSize + attachmentBytes), total};
    zip_register_progress_callback_with_state(archive, 0.001, &onCloseProgress, nullptr, &progress);
    zip_register_cancel_callback_with_state(archive, &onCloseCancel, nullptr, &progress);
    if (zip_close(archive) != 0) {
      checkCancelled();
      failZip(archive, path);
    }
  } catch (...) {
    zip_discard(archive);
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
