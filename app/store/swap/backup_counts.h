// BackupCounts: how much a database file holds, as a backup's manifest and
// the restore screens report it.
#pragma once

#include <cstdint>

namespace vellumo {

struct BackupCounts {
  std::int64_t pages = 0;
  std::int64_t collections = 0;
  std::int64_t entries = 0;
  std::int64_t blocks = 0;
  // Distinct stored files: attachment rows that share a file count once.
  std::int64_t attachments = 0;

  bool operator==(const BackupCounts&) const = default;
};

}  // namespace vellumo
