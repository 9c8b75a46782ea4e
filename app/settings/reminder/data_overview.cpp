/*
 * Gathers the sizes on disk, the last backup, the reminder setting and the newest undo time into
 * one value. The sizes are measured in the background first, then the rest is read one after
 * another. Nothing is caught here, so a failing read ends the whole load.
 */
#include "settings/reminder/data_overview.h"

#include "platform/cross_thread_call.h"
#include "settings/reminder/backup_reminder_store.h"

namespace vellumo {

StorageSizes storageSizesOf(const std::filesystem::path& supportFolder) {
  namespace fs = std::filesystem;
  StorageSizes sizes;
  const fs::path database = supportFolder / "vellumo.sqlite";
  // SQLite keeps its write-ahead log and shared-memory file beside the database, and the log can
  // hold data not yet in the main file. A file that does not exist adds nothing.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path file = database;
    file += suffix;
    if (fs::is_regular_file(file)) sizes.databaseBytes += std::int64_t(fs::file_size(file));
  }
  const fs::path attachments = supportFolder / "attachments";
  if (fs::is_directory(attachments)) {
    // Only files directly in the folder count; subfolders are not entered.
    for (const fs::directory_entry& entry : fs::directory_iterator(attachments)) {
      if (entry.is_regular_file()) sizes.attachmentsBytes += std::int64_t(entry.file_size());
    }
  }
  return sizes;
}

QCoro::Task<DataOverview> loadDataOverview(
    BackupReminderStore& reminders, std::filesystem::path supportFolder,
    std::function<QCoro::Task<std::optional<Clock::TimePoint>>()> newestUndo) {
  DataOverview overview;
  // Thousands of attachment files take their time: never on the UI thread.
  auto measuring = runInBackground([folder = supportFolder] { return storageSizesOf(folder); });
  overview.sizes = co_await std::move(measuring);
  auto readingLast = reminders.lastBackupAt();
  overview.lastBackupAt = co_await std::move(readingLast);
  auto readingEnabled = reminders.enabled();
  overview.reminderEnabled = co_await std::move(readingEnabled);
  // The function may be empty; newestUndoAt then keeps its default.
  if (newestUndo) {
    auto readingUndo = newestUndo();
    overview.newestUndoAt = co_await std::move(readingUndo);
  }
  co_return overview;
}

}  // namespace vellumo
