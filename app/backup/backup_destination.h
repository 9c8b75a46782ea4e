// BackupDestination: putting a finished file where the user chose to keep it,
// without ever losing the file that was there before.
//
// On the same volume the file is synced and renamed over the destination,
// which the system does in one step. Where renaming fails (another volume), the file is
// copied beside the destination under a hidden temporary name, synced, and
// only then renamed over it. Any failure leaves the destination as it was and
// no temporary file behind. Blocking: run on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace vellumo {

struct BackupDestination {
  // Where the move meets the file system; tests make single steps fail.
  struct Steps {
    // Renames `from` to `to`, replacing `to`; throws FileSystemError.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
    // Called after each chunk copied with the bytes written so far; may
    // throw (a full disk).
    std::function<void(std::int64_t written)> afterChunk;
  };
  static Steps systemSteps();

  // Moves `source` to `destination`; `onProgress` hears the copied fraction
  // (0 … 1) when the file is copied. Raises the failure unchanged.
  static void move(const std::filesystem::path& source, const std::filesystem::path& destination,
                   const std::function<void(double)>& onProgress, const Steps& steps = systemSteps());

  // The hidden name a copy is written under before it takes the
  // destination's place (in the same folder).
  static std::filesystem::path partialName(const std::filesystem::path& destination);
};

}  // namespace vellumo
