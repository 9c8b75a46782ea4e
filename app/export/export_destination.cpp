/*
 * Moves a finished file into place by rename, the one step that swaps old for new. place() tries
 * the rename directly and turns to the copy only when the two paths lie on different volumes; the
 * copy then gets its own rename within the destination's folder.
 */
#include "export/export_destination.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "backup/backup_files.h"
#include "log/coded_error.h"
#include "platform/durable_writes.h"

namespace vellumo {

std::filesystem::path ExportDestination::partPath(const std::filesystem::path& destination) {
  std::filesystem::path part = destination;
  part += ".part";
  return part;
}

void ExportDestination::durableCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                                    const std::function<void(double)>& onProgress) {
  ReadFile in(from);
  // At least 1, so that the divisor is never 0; an empty source skips the loop and reports no
  // progress.
  const double total = std::max<double>(1.0, static_cast<double>(in.size()));
  WriteFile out(to);
  std::vector<char> buffer(1 << 20);
  double done = 0;
  while (const std::size_t count = in.read(buffer.data(), buffer.size())) {
    out.write(std::string_view(buffer.data(), count));
    done += static_cast<double>(count);
    if (onProgress) onProgress(done / total);
  }
  out.finish();
}

void ExportDestination::place(const std::filesystem::path& source, const std::filesystem::path& destination,
                              const std::function<void(double)>& onProgress, const Copy& copy) {
  if (std::rename(source.c_str(), destination.c_str()) == 0) {
    durable::syncFolder(destination.parent_path());
    if (onProgress) onProgress(1.0);
    return;
  }
  // EXDEV alone means another volume; after any other error a copy is not tried.
  if (errno != EXDEV) throw FileSystemError("rename failed: " + destination.string(), errno);
  const std::filesystem::path part = partPath(destination);
  try {
    copy(source, part, onProgress);
    if (std::rename(part.c_str(), destination.c_str()) != 0)
      throw FileSystemError("rename failed: " + destination.string(), errno);
  } catch (...) {
    removeFileQuietly(part);
    throw;
  }
  // The folder is synced before the source is removed, so that the new name is on the disk while
  // the old file still exists. A source that can't be removed is no failure: the destination is
  // already complete.
  durable::syncFolder(destination.parent_path());
  std::error_code ignored;
  std::filesystem::remove(source, ignored);
}

}  // namespace vellumo
