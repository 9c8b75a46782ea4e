// DataOverview: what the data page shows about the local data: the last
// backup, the reminder, the newest undo copy of a restore, and how much the
// database and the attachment files take on the disk.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/clock.h"

namespace vellumo {

struct StorageSizes {
  std::int64_t databaseBytes = 0;     // "vellumo.sqlite" with its "-wal" and "-shm" files
  std::int64_t attachmentsBytes = 0;  // the plain files directly inside "attachments"
  bool operator==(const StorageSizes&) const = default;
};

struct DataOverview {
  std::optional<Clock::TimePoint> lastBackupAt;
  bool reminderEnabled = false;
  std::optional<Clock::TimePoint> newestUndoAt;
  StorageSizes sizes;
  bool operator==(const DataOverview&) const = default;
};

struct DataOverviewLoader {
  // Where the overview's other figures come from (the reminder store, the
  // restore's undo copies), each awaited in turn.
  struct Readers {
    std::function<QCoro::Task<std::optional<Clock::TimePoint>>()> lastBackupAt;
    std::function<QCoro::Task<bool>()> reminderEnabled;
    std::function<QCoro::Task<std::optional<Clock::TimePoint>>()> newestUndoAt;
  };

  // The sizes, read on a worker (the attachments folder may hold tens of
  // thousands of files); a file-system error reaches the caller.
  static QCoro::Task<StorageSizes> storageSizes(std::filesystem::path supportFolder);
  // The same, blocking.
  static StorageSizes storageSizesNow(const std::filesystem::path& supportFolder);
  // The sizes, then each reader that is given, one after another.
  static QCoro::Task<DataOverview> load(std::filesystem::path supportFolder, Readers readers);
};

}  // namespace vellumo
