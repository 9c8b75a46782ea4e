#include "export/export_zip.h"

#include <system_error>

#include "attachments/attachment_names_rules.h"
#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/zip_writer.h"

namespace vellumo {
std::optional<std::filesystem::path> ExportZip::sourceOf(const std::filesystem::path& folder, const Attachment& attachment) {
  const auto name = AttachmentNaming::storedName(attachment.sha256, attachment.ext);
  if (!name) return std::nullopt;
  std::error_code error;
  std::filesystem::path path = folder / *name;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return path;
}

void ExportZip::write(const std::vector<ExportEntry>& entries, const ContentOf& contentOf,
                      const std::filesystem::path& attachmentsFolder, const std::filesystem::path& zipPath,
                      const std::function<void(double)>& onProgress, const std::function<bool()>& isCancelled) {
  try {
    ZipWriter writer(zipPath);
    for (const ExportEntry& entry : entries) {
      if (entry.kind != ExportEntry::Kind::attachment) {
        writer.addMadeText(entry.path, [&contentOf, &isCancelled, &entry] {
          if (isCancelled && isCancelled()) throw BackupException(BackupProblem::cancelled);
          return contentOf(entry);
        });
        continue;
      }
      // The name is the attachment's "<sha256>[.<ext>]".
      Attachment stored;
      const std::size_t dot = entry.sourceFile.find('.');
      stored.sha256 = entry.sourceFile.substr(0, dot);
      if (dot != std::string::npos) stored.ext = entry.sourceFile.substr(dot + 1);
      const auto source = sourceOf(attachmentsFolder, stored);
      std::error_code error;
      const auto size = source ? std::filesystem::file_size(*source, error) : 0;
      if (!source || error) continue;
      writer.addFile(entry.path, *source, static_cast<std::int64_t>(size), ZipWriter::Method::store);
    }
    writer.close(onProgress, isCancelled);
  } catch (...) {
    removeFileQuietly(zipPath);
    throw;
  }
  if (onProgress) onProgress(1.0);
}

}  // namespace vellumo
