/*
 * Flushes file data and folder entries to disk, retrying when a signal interrupts the call.
 */
#include "platform/durable_writes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vellumo::durable {

bool syncData(int fd) {
  for (;;) {
#if defined(__APPLE__)
    // fsync leaves the data in the drive's cache on Apple systems.
    const int result = ::fcntl(fd, F_FULLFSYNC);
#else
    const int result = ::fdatasync(fd);
#endif
    if (result == 0) return true;
    // EINTR means interrupted, not failed, so the flush is repeated.
    if (errno != EINTR) return false;
  }
}

bool syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  // close() may change errno, which callers read after a failure.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return result == 0;
}

}  // namespace vellumo::durable
