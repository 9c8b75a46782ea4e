// DatabaseCopies: the safety copies of older database files.
//
// A copy is "vellumo-" + stored version + "-4-" + 14 UTC digits
// (yyyyMMddHHmmss) + ".sqlite" in the safety folder; the newest is the one
// with the latest time stamp.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace vellumo {

class SqliteConnection;

struct DatabaseCopies {
  // How many copies pruning keeps.
  static constexpr int kKept = 2;

  // The file name of a copy of a file at `storedVersion` made at `now`.
  static std::string fileName(int storedVersion, std::chrono::sys_time<std::chrono::milliseconds> now);
  // The 14 digits of `now` in UTC.
  static std::string stamp(std::chrono::sys_time<std::chrono::milliseconds> now);
  // The ending of a copy still being written; it never counts as a copy.
  static constexpr std::string_view kPartialEnding = ".partial";

  // Writes a copy of `connection`'s database as `name` in `folder` so that
  // a crash at any moment leaves either no file of that name or a complete
  // one: VACUUM INTO a partial name beside it, sync the file, rename it,
  // sync the folder. Gives the copy's path; throws SqliteException or
  // FileSystemError (the partial file is removed then).
  static std::filesystem::path write(SqliteConnection& connection, const std::filesystem::path& folder,
                                     const std::string& name);
  // Deletes what an interrupted write left in `folder`: partial copies and
  // the journals beside them or beside a copy. A missing folder is fine;
  // an entry that cannot be deleted is skipped.
  static void removePartial(const std::filesystem::path& folder);
  // Deletes every plain file named like a copy except the kKept newest of
  // those that are copies indeed (they open with a schema of an older
  // version); files that are not are neither counted nor deleted. Other
  // files and folders are never touched. Throws
  // std::filesystem::filesystem_error when a listing or deletion fails.
  static void prune(const std::filesystem::path& folder);
  // Whether the file at `path` opens as a database at schema version 1 to 3
  // that passes a quick check.
  static bool isCopy(const std::filesystem::path& path);
};

}  // namespace vellumo
