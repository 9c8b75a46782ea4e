// DataOverview: what the data page of the settings shows about the local
// data — the last backup, the reminder switch, the newest restore-undo copy
// and the storage used by the database files and the attachments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "platform/clock.h"

namespace vellumo {

class BackupReminderStore;

struct StorageSizes {
  // "vellumo.sqlite" with its "-wal" and "-shm" files, those that exist.
  std::int64_t databaseBytes = 0;
  // The plain files directly inside "attachments" (0 without the folder).
  std::int64_t attachmentsBytes = 0;
  bool operator==(const StorageSizes&) const = default;
};

struct DataOverview {
  std::optional<Clock::TimePoint> lastBackupAt;
  bool reminderEnabled = true;
  std::optional<Clock::TimePoint> newestUndoAt;
  StorageSizes sizes;
  bool operator==(const DataOverview&) const = default;
};

// Reads the folder synchronously; a file-system error is thrown.
StorageSizes storageSizesOf(const std::filesystem::path& supportFolder);

// The sizes are read on a background thread, then the reminder's
// preferences and the newest undo copy (none when `newestUndo` is empty).
QCoro::Task<DataOverview> loadDataOverview(
    BackupReminderStore& reminders, std::filesystem::path supportFolder,
    std::function<QCoro::Task<std::optional<Clock::TimePoint>>()> newestUndo);

}  // namespace vellumo
