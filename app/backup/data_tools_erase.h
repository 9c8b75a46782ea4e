// EraseAllWork: what erasing all data does to the files and preferences of
// this computer while the workspace swap holds the database closed.
//
// Deletes the database with its side files, empties the attachments,
// thumbnails and safety folders (the folders stay), deletes the diagnostic
// log file and removes the device-local preferences. Every other preference
// (theme, language, font, editor, window layout, lock) stays, as do the
// secure storage, the installation id and the temporary folder. The swap then
// opens a new, empty database at the same place.
#pragma once

#include <QCoroTask>

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vellumo {

class FileLogSink;
class PreferenceStore;

class EraseAllWork {
 public:
  // The folders emptied, in this order.
  static constexpr std::array<std::string_view, 3> kEmptiedFolders = {"attachments", "thumbs", "safety"};
  // The preferences that belong to this computer's data, removed in this
  // order.
  static constexpr std::array<std::string_view, 7> kDeviceLocalKeys = {
      "home_tree_expanded", "home_sections_collapsed", "move_last_destination", "recent_searches",
      "last_backup_at",     "backup_reminder_snoozed_until", "telemetry_daily_count"};

  // `log` may be null (no log file is written); `prefs` must outlive the run.
  EraseAllWork(std::filesystem::path supportFolder, PreferenceStore& prefs, std::shared_ptr<FileLogSink> log)
      : support_(std::move(supportFolder)), prefs_(prefs), log_(std::move(log)) {}
  EraseAllWork(const EraseAllWork&) = delete;
  EraseAllWork& operator=(const EraseAllWork&) = delete;

  // Runs the steps; a folder that cannot be emptied is logged under "swap"
  // and the rest goes on. Fails when the database file or a side file cannot
  // be deleted (nothing after that step has run then).
  QCoro::Task<void> run();

  // Deletes each of the database's side files ("-wal", "-shm", "-journal")
  // that exists. Throws FileSystemError. Blocking.
  static void deleteSideFiles(const std::filesystem::path& database);

 private:
  std::filesystem::path support_;
  PreferenceStore& prefs_;
  std::shared_ptr<FileLogSink> log_;
};

}  // namespace vellumo
