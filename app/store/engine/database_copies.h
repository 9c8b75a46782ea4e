// DatabaseCopies: the safety copies of older database files.
//
// A copy is "vellumo-" + stored version + "-4-" + 14 UTC digits
// (yyyyMMddHHmmss) + ".sqlite" in the safety folder; the newest is the one
// with the latest time stamp.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace vellumo {

struct DatabaseCopies {
  // How many copies pruning keeps.
  static constexpr int kKept = 2;

  // The file name of a copy of a file at `storedVersion` made at `now`.
  static std::string fileName(int storedVersion, std::chrono::sys_time<std::chrono::milliseconds> now);
  // The 14 digits of `now` in UTC.
  static std::string stamp(std::chrono::sys_time<std::chrono::milliseconds> now);
  // Deletes every plain file named like a copy except the kKept newest.
  // Other files and folders are never touched. Throws
  // std::filesystem::filesystem_error when a listing or deletion fails.
  static void prune(const std::filesystem::path& folder);
};

}  // namespace vellumo
