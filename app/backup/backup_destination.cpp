#include "backup/backup_destination.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/backup_files.h"
#include "log/coded_error.h"
#include "platform/durable_writes.h"
#include "store/engine/new_id.h"

namespace vellumo {
namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

bool onSameVolume(const std::filesystem::path& file, const std::filesystem::path& folder) {
  struct stat fileInfo {}, folderInfo {};
  return ::stat(file.c_str(), &fileInfo) == 0 && ::stat(folder.c_str(), &folderInfo) == 0 &&
         fileInfo.st_dev == folderInfo.st_dev;
}

void renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    throw FileSystemError("renameSync failed: " + from.string() + " -> " + to.string(), error);
  }
}

void copyThenRename(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::function<void(double)>& onProgress, const BackupDestination::Steps& steps) {
  const std::filesystem::path partial = BackupDestination::partialName(destination);
  try {
    ReadFile in(source);
    const std::int64_t length = in.size();
    WriteFile out(partial);
    std::vector<char> buffer(kCopyChunk);
    std::int64_t written = 0;
    for (;;) {
      const std::size_t got = in.read(buffer.data(), buffer.size());
      if (got == 0) break;
      out.write(std::string_view(buffer.data(), got));
      written += static_cast<std::int64_t>(got);
      if (steps.afterChunk) steps.afterChunk(written);
      if (onProgress) onProgress(length == 0 ? 1.0 : double(written) / double(length));
    }
    if (length == 0 && onProgress) onProgress(1.0);
    out.finish();
    steps.rename(partial, destination);
  } catch (...) {
    removeFileQuietly(partial);
    throw;
  }
  durable::syncFolder(destination.parent_path());
}

}  // namespace

BackupDestination::Steps BackupDestination::systemSteps() { return Steps{renameReplacing, {}}; }

std::filesystem::path BackupDestination::partialName(const std::filesystem::path& destination) {
  // Built by appending, which GCC 12 does not misreport as an overflow.
  std::string name(".");
  name.append(destination.filename().string()).append(".").append(newId(), 0, 12).append(".part");
  return destination.parent_path() / name;
}

void BackupDestination::move(const std::filesystem::path& source, const std::filesystem::path& destination,
                             const std::function<void(double)>& onProgress, const Steps& steps) {
  // The rename replaces the file that was there in one step, so the new one
  // must be whole on the disk before it, and the new name after it. On
  // another volume the rename fails and the copy is synced instead.
  if (onSameVolume(source, destination.parent_path())) syncWrittenFile(source);
  try {
    steps.rename(source, destination);
    durable::syncFolder(destination.parent_path());
    return;
  } catch (const FileSystemError&) {
    // Another volume (or a rename the destination's file system refuses):
    // copied instead, which never touches the old file until the new one is
    // whole.
  }
  copyThenRename(source, destination, onProgress, steps);
}

}  // namespace vellumo
