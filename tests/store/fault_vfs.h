// FaultVfs: a SQLite VFS of the tests' own that wraps the platform's one and
// fails on command, so every write path can be driven into the errors a
// real disk gives (a failed write or sync, a file that cannot be opened, a
// disk that fills up at a chosen byte, a file that opens read-only).
//
// Installing makes it the default VFS of the process, so every connection
// the code under test opens goes through it; uninstalling restores the
// platform's. The faults are process-wide and safe to set from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace vellumo::testing {

class FaultVfs {
 public:
  // Registers the wrapper as the default VFS; the faults start cleared.
  static void install();
  // Restores the platform's VFS as the default (connections still open keep
  // the wrapper, which stays registered).
  static void uninstall();
  // Clears every fault.
  static void reset();

  // Every write of a file whose path contains `pathPart` fails with an I/O
  // error; an empty text stops this fault.
  static void failWrites(const std::string& pathPart);
  // Every sync of a file whose path contains `pathPart` fails.
  static void failSyncs(const std::string& pathPart);
  // Opening a file whose path contains `pathPart` fails as a missing
  // permission would, or with the system error `systemError` when given
  // (ENOSPC: a full disk that has no room for a new file).
  static void failOpens(const std::string& pathPart, int systemError = 0);
  // The file whose path ends with `pathEnd` opens read-only, as a file
  // without write permission does (its journal files open as usual).
  static void openReadOnly(const std::string& pathEnd);
  // The disk holds `bytes` more bytes from now on: the write that would go
  // beyond them fails with SQLITE_FULL, as does every later one. A negative
  // number means no limit.
  static void fillDiskAfter(std::int64_t bytes);
  // The shared-memory index of a write-ahead log cannot grow: its mapping
  // fails with the I/O error `resultCode` and the system error
  // `systemError` (on a full disk, SQLITE_IOERR_SHMSIZE and ENOSPC).
  static void failSharedMemoryGrowth(int resultCode, int systemError);
  // How many writes the wrapper failed since the last reset.
  static int failedWrites();
};

}  // namespace vellumo::testing
