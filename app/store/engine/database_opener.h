// DatabaseOpener: prepares the application's database at start-up.
//
// Three stages in order: empty the temporary folder, make a safety copy of a
// file at an older schema version, then run the first statement on the
// shared database (the meta read of "open_probe"), which opens, creates or
// upgrades the file, and a write that is rolled back, so that a file that
// cannot be written is reported before the user types. The file work of the first two stages runs on a
// background thread; the UI thread only awaits it. A new opener per run.
#pragma once

#include <QCoroTask>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "store/engine/database_open_result.h"

namespace vellumo {

class AppDatabase;
class AppFolders;

class DatabaseOpener {
 public:
  // Borrows all three; they must outlive the opener's call.
  DatabaseOpener(AppDatabase& database, AppFolders& folders, const Clock& clock);
  DatabaseOpener(const DatabaseOpener&) = delete;
  DatabaseOpener& operator=(const DatabaseOpener&) = delete;

  // Never fails: every failure is logged ("splash" or "migration") and
  // turned into the result.
  QCoro::Task<DatabaseOpenResult> call();

  // Deletes every direct entry of `tmp` with everything below it and gives
  // how many went; an entry that cannot be deleted is skipped. A missing
  // folder gives 0 and is not created. Throws when the listing fails.
  static int clearTemporaryFolder(const std::filesystem::path& tmp);

  // Copies the file at `path` into `folder` when its stored version is 1 to
  // 3, and gives the copy's path; nothing for a missing file, a new file (0)
  // or one at version 4 or above. The folder is created only when a copy is
  // made; partial copies an interrupted run left there are removed first
  // (DatabaseCopies). Pruning the older copies afterwards is housekeeping:
  // its failure is logged under "migration" and the copy still counts. Runs
  // on the calling thread; throws when the copy cannot be made.
  static std::optional<std::filesystem::path> safetyCopy(const std::filesystem::path& path, Clock::TimePoint now,
                                                         const std::filesystem::path& folder);

  // What kind of failure `error` is, as the failure screen tells them apart:
  // damaged, cannot open, no space or read-only by the engine's or the
  // system's error code, else `otherwise`.
  static DatabaseOpenFailure failureOf(const std::exception& error, DatabaseOpenFailure otherwise);

 private:
  AppDatabase& database_;
  AppFolders& folders_;
  const Clock& clock_;
};

}  // namespace vellumo
