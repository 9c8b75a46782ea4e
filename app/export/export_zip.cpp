/*
 * Pulls export entries one at a time from a callback and puts each into a zip before asking for
 * the next. Page and table texts come from a second callback; an attachment's source name is split
 * back into hash and extension, which sourceOf turns into a checked path. Cancelling is thrown as
 * an exception, so it takes the same cleanup path as a failed write.
 */
#include "export/export_zip.h"

#include <algorithm>
#include <system_error>

#include "attachments/attachment_names_rules.h"
#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/zip_stream_writer.h"

namespace vellumo {
namespace {

constexpr double kZipProgressStep = 0.001;

// The stored file of an attachment entry and its size, when it is there;
// the entry's source name is the attachment's "<sha256>[.<ext>]".
std::optional<std::pair<std::filesystem::path, std::uint64_t>> storedAttachmentFile(const std::filesystem::path& folder,
                                                                              const ExportEntry& entry) {
  Attachment stored;
  // Splits at the first dot: "ab12.png" gives "ab12" and "png". Without a dot, substr up to npos
  // keeps the whole name and ext stays empty.
  const std::size_t dot = entry.sourceFile.find('.');
  stored.sha256 = entry.sourceFile.substr(0, dot);
  if (dot != std::string::npos) stored.ext = entry.sourceFile.substr(dot + 1);
  const auto source = ExportZip::sourceOf(folder, stored);
  if (!source) return std::nullopt;
  std::error_code error;
  // The file can vanish after sourceOf has checked it; the error code turns that into a skipped
  // entry instead of an exception.
  const auto size = std::filesystem::file_size(*source, error);
  if (error) return std::nullopt;
  return std::pair(*source, static_cast<std::uint64_t>(size));
}

}  // namespace

std::optional<std::filesystem::path> ExportZip::sourceOf(const std::filesystem::path& folder, const Attachment& attachment) {
  const auto name = AttachmentNaming::storedName(attachment.sha256, attachment.ext);
  if (!name) return std::nullopt;
  std::error_code error;
  std::filesystem::path path = folder / *name;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return path;
}

void ExportZip::write(std::size_t count, const NextEntry& nextEntry, const ContentOf& contentOf,
                      const std::filesystem::path& attachmentsFolder, const std::filesystem::path& zipPath,
                      const std::function<void(double)>& onProgress, const std::function<bool()>& isCancelled) {
  const auto stopIfCancelled = [&isCancelled] {
    if (isCancelled && isCancelled()) throw BackupException(BackupProblem::cancelled);
  };
  try {
    ZipStreamWriter writer(zipPath);
    double reported = 0;
    ExportEntry entry;
    for (std::size_t done = 0; nextEntry(entry); ++done) {
      stopIfCancelled();
      if (entry.kind != ExportEntry::Kind::attachment) {
        writer.addText(entry.path, contentOf(entry));
      } else if (const auto source = storedAttachmentFile(attachmentsFolder, entry)) {
        writer.addFile(entry.path, source->first, source->second, stopIfCancelled);
      }
      // Each report crosses to the UI thread: steps of a thousandth are
      // all a progress bar shows.
      const double fraction = std::min(1.0, static_cast<double>(done + 1) / static_cast<double>(std::max<std::size_t>(count, 1)));
      // With 10,000 entries one entry adds 0.0001, so about every tenth reports. Skipped
      // attachments count too.
      if (onProgress && fraction - reported >= kZipProgressStep) {
        reported = fraction;
        onProgress(fraction);
      }
    }
    stopIfCancelled();
    writer.finish();
  } catch (...) {
    // The writer is local to the try block, so it is already destroyed when the file is removed.
    removeFileQuietly(zipPath);
    throw;
  }
  // Runs even for an export without entries, and may repeat a 1.0 the loop has reported.
  if (onProgress) onProgress(1.0);
}

}  // namespace vellumo
