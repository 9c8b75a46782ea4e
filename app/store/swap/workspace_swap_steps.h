// WorkspaceSwapSteps: the file and desktop-state steps of replacing the live
// workspace (a restore, erasing all data).
//
// The swap closes the shared AppDatabase, runs these steps and then
// re-initialises the database-bound services. File work runs on a
// background thread; the returned tasks resume on the caller's thread.
// Failures are logged under "swap".
#pragma once

#include <QCoroTask>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vellumo {

class PreferenceStore;

class WorkspaceSwapSteps {
 public:
  // The desktop layout keys a swap forgets, in the order they are removed.
  static constexpr std::array<std::string_view, 4> kDesktopKeys = {
      "desktop_open_tabs", "desktop_active_tab", "desktop_closed_tabs", "desktop_tree_expanded"};
  // The engine's side files of a database, by suffix of its path.
  static constexpr std::array<std::string_view, 3> kSideFileSuffixes = {"-wal", "-shm", "-journal"};
  static constexpr const char* kDeviceIdFileName = "device_id";

  // Awaits `closeEditors` when given (the open page editors flush and go),
  // then removes each desktop key from `prefs` when given. A failed removal
  // is logged and the next key is still removed. Never fails. `prefs` must
  // outlive the task.
  static QCoro::Task<void> resetDesktopState(PreferenceStore* prefs, std::function<QCoro::Task<void>()> closeEditors);

  // Empties `folder` (its direct entries with everything below them, links
  // not followed), or deletes it too with `deleteFolder`. A missing folder is
  // left alone. The first failure stops the clearing and is logged; never
  // fails.
  static QCoro::Task<void> clearFolder(std::filesystem::path folder, bool deleteFolder = false);

  // The file step of a restore, for the live database in `supportFolder`
  // and a `preparedFolder` holding the new database file and, optionally,
  // "attachments". Refuses (throws, touching nothing) unless
  // `closeConfirmed`: files must never change under an open connection.
  // The old database, its side files and the old attachments are moved
  // aside first; when any step fails they are put back, the prepared files
  // return to the prepared folder, and the failure reaches the caller.
  // On success the thumbnails are emptied, a new device id is written into
  // `deviceIdFolder`, and the old files are deleted.
  static QCoro::Task<void> replaceFiles(std::filesystem::path supportFolder, std::filesystem::path preparedFolder,
                                        std::filesystem::path deviceIdFolder, bool closeConfirmed);

  // Puts `newAttachments` (or an empty folder when it does not exist) in
  // place of supportFolder/"attachments"; the old folder goes to "tmp" first
  // and is deleted once the new one is in place, or put back on failure.
  static QCoro::Task<void> replaceAttachments(std::filesystem::path supportFolder,
                                              std::filesystem::path newAttachments);

  // Writes 8 fresh lower-case hex digits, without a line end, as the whole
  // device id file in `deviceIdFolder` (created when missing) and gives them.
  static QCoro::Task<std::string> renewDeviceId(std::filesystem::path deviceIdFolder);
  static std::filesystem::path deviceIdFile(const std::filesystem::path& deviceIdFolder) {
    return deviceIdFolder / kDeviceIdFileName;
  }
};

}  // namespace vellumo
