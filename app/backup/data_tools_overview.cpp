/*
 * Gathers the figures of the data page. The file sizes are measured by a blocking walk run on a
 * worker; the load then awaits that and the given readers in turn, filling one result that is
 * returned when the last has answered.
 */
#include "backup/data_tools_overview.h"

#include <array>
#include <string>
#include <system_error>

#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"

namespace vellumo {

StorageSizes DataOverviewLoader::storageSizesNow(const std::filesystem::path& supportFolder) {
  StorageSizes sizes;
  const std::filesystem::path database = supportFolder / AppDatabase::kFileName;
  for (const char* suffix : std::array{"", "-wal", "-shm"}) {
    const std::filesystem::path file = database.string() + suffix;
    // A missing file adds nothing: a database of 4096 bytes with a "-wal" of 8192 and no "-shm"
    // gives 12288.
    if (std::filesystem::is_regular_file(file)) sizes.databaseBytes += std::int64_t(std::filesystem::file_size(file));
  }
  const std::filesystem::path attachments = supportFolder / "attachments";
  if (std::filesystem::is_directory(attachments)) {
    // The iterator does not descend, so files in subfolders are not counted.
    for (const auto& entry : std::filesystem::directory_iterator(attachments)) {
      if (entry.is_regular_file()) sizes.attachmentsBytes += std::int64_t(entry.file_size());
    }
  }
  return sizes;
}

QCoro::Task<StorageSizes> DataOverviewLoader::storageSizes(std::filesystem::path supportFolder) {
  auto reading = runInBackground([folder = std::move(supportFolder)] { return storageSizesNow(folder); });
  co_return co_await std::move(reading);
}

// The readers are taken by value, so the functions and their captures live in this coroutine's
// frame across each await.
QCoro::Task<DataOverview> DataOverviewLoader::load(std::filesystem::path supportFolder, Readers readers) {
  DataOverview overview;
  auto sizing = storageSizes(std::move(supportFolder));
  overview.sizes = co_await std::move(sizing);
  // A reader left empty keeps the field's default: no time, or false for the reminder.
  if (readers.lastBackupAt) {
    auto reading = readers.lastBackupAt();
    overview.lastBackupAt = co_await std::move(reading);
  }
  if (readers.reminderEnabled) {
    auto reading = readers.reminderEnabled();
    overview.reminderEnabled = co_await std::move(reading);
  }
  if (readers.newestUndoAt) {
    auto reading = readers.newestUndoAt();
    overview.newestUndoAt = co_await std::move(reading);
  }
  co_return overview;
}

}  // namespace vellumo
