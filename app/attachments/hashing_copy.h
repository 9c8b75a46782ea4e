// HashingCopy: one pass over a regular file that writes its bytes to a
// target and computes their SHA-256 at once, with a limit counted as the
// bytes come. Blocking; run it on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vellumo {

struct HashingCopy {
  enum class Outcome { copied, tooLarge, failed };
  struct Result {
    Outcome outcome = Outcome::failed;
    std::string sha256;  // 64 lower-case hex digits when copied
    std::int64_t size = 0;
    std::string error;   // what failed, for the log
    int errorCode = 0;
  };
  // Opens `source` without blocking (a FIFO has no writer to wait for) and
  // reads it only when it is a regular file. On any outcome but copied the
  // target is removed.
  static Result run(const std::filesystem::path& source, const std::filesystem::path& target, std::int64_t limit);
};

}  // namespace vellumo
