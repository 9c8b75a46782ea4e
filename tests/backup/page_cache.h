// What the kernel's page cache holds of a file, for tests that check a file
// is on its way to the disk (cachestat(2), Linux 6.5).
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vellumo::testing {

struct PageCacheRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // 0: to the end of the file
};
struct PageCacheStat {
  std::uint64_t cached = 0;
  std::uint64_t dirty = 0;
  std::uint64_t writeback = 0;
  std::uint64_t evicted = 0;
  std::uint64_t recentlyEvicted = 0;
};
constexpr long kCachestatCall = 451;

// The pages of `path` whose data has not been handed to the disk yet.
inline std::optional<std::uint64_t> unwrittenPagesOf(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  PageCacheRange range;
  PageCacheStat stat;
  const long rc = ::syscall(kCachestatCall, fd, &range, &stat, 0);
  ::close(fd);
  if (rc != 0) return std::nullopt;
  return stat.dirty;
}

}  // namespace vellumo::testing
