// The external attributes every entry of the program's zip files carries: a
// regular file, rw-r--r--, in the high half (the Unix mode).
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace vellumo {

inline constexpr std::uint32_t kZipEntryAttributes = (S_IFREG | 0644u) << 16;

}  // namespace vellumo
