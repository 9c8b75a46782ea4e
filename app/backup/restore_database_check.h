// RestoreDatabaseCheck: the checks a restored database passes before it may
// become the live one, and the removal of the maintenance marks it brought.
//
// The file comes from outside: it is opened defensively (no writes to the
// schema, no functions run from it) and refused as damaged when its schema
// holds triggers or views, which this app never defines and which would
// otherwise run inside every later write of the app. Blocking and touching
// only the file: run on a worker.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace vellumo {

struct RestoreDatabaseCheck {
  // The meta keys of the last quick check, removed from a restored file.
  static constexpr std::array<std::string_view, 2> kQuickCheckMarks = {"quick_check_failed", "last_quick_check"};

  // The file's user_version after an integrity check. Raises BackupException
  // damaged when the file cannot be opened, fails the check, holds a trigger
  // or a view, or has a version below 1; newerVersion above `highest`.
  static int checkDatabase(const std::filesystem::path& path, int highest);

  // Deletes both marks from the meta table. Raises SqliteException when the
  // file cannot be written.
  static void clearQuickCheckMarks(const std::filesystem::path& path);
};

}  // namespace vellumo
