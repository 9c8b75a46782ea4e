// FileHash: the SHA-256 of a file, read 1 MiB at a time. Blocking; run it
// on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vellumo {

struct FileHash {
  // 64 lower-case hex digits. `onBytes` (may be empty) gets the length of
  // every chunk read. A file that cannot be opened or read raises
  // FileSystemError ("readSync failed" with the path).
  static std::string sha256(const std::filesystem::path& path,
                            const std::function<void(std::int64_t)>& onBytes = {});
};

}  // namespace vellumo
