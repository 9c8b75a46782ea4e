// ExportDestination: a finished file moved to where the user chose, so that
// the file that was there survives any failure. On the same volume the file
// is renamed over the destination, which replaces it in one step. On
// another volume it is copied to "<destination>.part" beside the
// destination, flushed to the disk and then renamed over the destination;
// a failed copy removes the part file and leaves the destination as it
// was. Blocking; run it on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace vellumo {

struct ExportDestination {
  // Copies `from` to the new file `to` and flushes it to the disk; raises
  // FileSystemError on a failure. `onProgress` gets the share copied.
  using Copy = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to,
                                  const std::function<void(double)>& onProgress)>;

  // Moves `source` to `destination`; raises FileSystemError on a failure,
  // with `source` and the destination's old file left in place.
  static void place(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::function<void(double)>& onProgress = {}, const Copy& copy = durableCopy);
  // The copy of `place` across volumes.
  static void durableCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::function<void(double)>& onProgress);
  // "<destination>.part".
  static std::filesystem::path partPath(const std::filesystem::path& destination);
};

}  // namespace vellumo
