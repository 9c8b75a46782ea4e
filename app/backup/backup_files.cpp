#include "backup/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "log/coded_error.h"
#include "platform/durable_writes.h"

namespace vellumo {

namespace {

// A file synced after it was written has all its data waiting at once, and
// the disk takes it as fast as it can: in windows of 2 MiB saves still
// waited over 100 ms behind it; half a MiB keeps them near their usual wait
// for about twice the time.
constexpr std::int64_t kSyncBehindBytes = 512 << 10;

[[noreturn]] void failFile(const char* what, const std::filesystem::path& path, int error) {
  throw FileSystemError(std::string(what) + ": " + path.string(), error);
}

// Hands the window [start, end) of the file to the disk and awaits the one
// before it, [previous, start). False when the file system cannot (the
// file is then written at its final sync alone); a failure to write is the
// file's failure, as a failed sync would be.
bool handWindowToDisk(int fd, std::int64_t previous, std::int64_t start, std::int64_t end,
                      const std::filesystem::path& path) {
#ifdef __linux__
  const bool started = ::sync_file_range(fd, start, end - start, SYNC_FILE_RANGE_WRITE) == 0;
  const bool awaited = started && (start == previous || ::sync_file_range(fd, previous, start - previous,
                                                                          SYNC_FILE_RANGE_WAIT_BEFORE |
                                                                              SYNC_FILE_RANGE_WRITE |
                                                                              SYNC_FILE_RANGE_WAIT_AFTER) == 0);
  if (awaited) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ESPIPE) failFile("writeSync failed", path, errno);
#else
  (void)fd, (void)previous, (void)start, (void)end, (void)path;
#endif
  return false;
}

}  // namespace

ReadFile::ReadFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) failFile("openSync failed", path_, errno);
}

ReadFile::~ReadFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t ReadFile::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) failFile("statSync failed", path_, errno);
  return info.st_size;
}

std::size_t ReadFile::read(char* into, std::size_t capacity) {
  std::size_t filled = 0;
  while (filled < capacity) {
    const ssize_t got = ::read(fd_, into + filled, capacity - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      failFile("readSync failed", path_, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

WriteFile::WriteFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) failFile("openSync failed", path_, errno);
}

WriteFile::~WriteFile() {
  if (fd_ >= 0) ::close(fd_);
}

void WriteFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      failFile("writeSync failed", path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
    written_ += put;
    if (written_ - windowStart_ >= kWriteBehindBytes) writeBehind();
  }
}

void WriteFile::writeBehind() {
  if (writesBehind_) writesBehind_ = handWindowToDisk(fd_, previousStart_, windowStart_, written_, path_);
  previousStart_ = windowStart_;
  windowStart_ = written_;
}

void WriteFile::finish() {
  if (!durable::syncData(fd_)) failFile("flushSync failed", path_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) failFile("closeSync failed", path_, errno);
}

void syncWrittenFile(const std::filesystem::path& path) {
  struct Opened {
    int fd;
    ~Opened() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) failFile("openSync failed", path, errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) failFile("statSync failed", path, errno);
  std::int64_t previous = 0;
  for (std::int64_t start = 0; start < info.st_size; start += kSyncBehindBytes) {
    const std::int64_t end = std::min<std::int64_t>(info.st_size, start + kSyncBehindBytes);
    if (!handWindowToDisk(file.fd, previous, start, end, path)) break;
    previous = start;
  }
  if (!durable::syncData(file.fd)) failFile("flushSync failed", path, errno);
}

void removeFileQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace vellumo
