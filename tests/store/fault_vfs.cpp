/*
 * Puts a layer between SQLite and the platform's file system that can make chosen operations fail
 * on demand. Installing it makes it the default VFS, so connections opened afterwards go through
 * it without naming it. Each opened file wraps a platform file; calls are checked against one
 * shared set of fault settings where a fault exists for them and are otherwise passed on. The
 * settings are process-wide and guarded by a mutex, so a test can change them while connections
 * are in use. Install must run before any file is opened here, since it finds the platform VFS
 * that everything forwards to.
 */
#include "store/fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vellumo::testing {
namespace {

constexpr const char* kName = "vellumo-fault";

// The mutex covers all the other fields. Empty strings, zeros and a bytesLeft of -1 mean that no
// fault is active.
struct Faults {
  std::mutex mutex;
  std::string failWrites;
  std::string failSyncs;
  std::string failOpens;
  std::string readOnly;
  int openError = 0;
  int shmGrowthResult = 0;  // 0: the index grows
  int shmGrowthError = 0;
  // One budget is shared by writes to all files; a negative value means no limit.
  std::int64_t bytesLeft = -1;
  int failedWrites = 0;
  // The system error the engine reads back after an injected fault, or 0 to
  // ask the platform's.
  int lastError = 0;
};

Faults& faults() {
  static Faults instance;
  return instance;
}

// The empty check matters because find("") succeeds at position 0, which would make an unset fault
// hit every path.
bool matches(const std::string& part, const std::string& path) {
  return !part.empty() && path.find(part) != std::string::npos;
}

// Set once during the first install and only read afterwards, so the forwarding calls use it
// without the lock.
sqlite3_vfs* platformVfs = nullptr;

// SQLite allocates this as raw memory of szOsFile bytes and runs no constructor, so the path is
// held by pointer and created and deleted by hand.
struct FaultFile {
  sqlite3_file base;  // must come first: SQLite sees the file through it
  sqlite3_file* real;
  std::string* path;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }
const std::string& pathOf(sqlite3_file* file) { return *reinterpret_cast<FaultFile*>(file)->path; }

// The platform file is closed before its memory is freed. The wrapper itself is left alone, as
// SQLite owns that memory.
int xClose(sqlite3_file* file) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  sqlite3_free(f->real);
  delete f->path;
  return rc;
}
int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
// The inner scope releases the lock before the real write, so slow disk work does not block other
// threads. A write refused by path is checked first and uses up none of the byte budget.
int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    if (matches(f.failWrites, pathOf(file))) {
      ++f.failedWrites;
      return SQLITE_IOERR_WRITE;
    }
    if (f.bytesLeft >= 0) {
      // A write that does not fit is refused whole and the budget drops to zero. With 100 bytes
      // left, a write of 60 passes and leaves 40; one of 50 then fails, and so does every later
      // non-empty write, even one of 10.
      if (amount > f.bytesLeft) {
        f.bytesLeft = 0;
        ++f.failedWrites;
        return SQLITE_FULL;
      }
      f.bytesLeft -= amount;
    }
  }
  return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
int xTruncate(sqlite3_file* file, sqlite3_int64 size) { return real(file)->pMethods->xTruncate(real(file), size); }
int xSync(sqlite3_file* file, int flags) {
  {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    if (matches(f.failSyncs, pathOf(file))) return SQLITE_IOERR_FSYNC;
  }
  return real(file)->pMethods->xSync(real(file), flags);
}
int xFileSize(sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); }
int xLock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
int xUnlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }
int xCheckReservedLock(sqlite3_file* file, int* out) {
  return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int xFileControl(sqlite3_file* file, int op, void* arg) {
  return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int xSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int xDeviceCharacteristics(sqlite3_file* file) {
  return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int xShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    // Only calls allowed to enlarge the shared memory fail; mapping a region that already exists
    // still works.
    if (f.shmGrowthResult != 0 && extend) {
      f.lastError = f.shmGrowthError;
      return f.shmGrowthResult;
    }
  }
  return real(file)->pMethods->xShmMap(real(file), page, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void xShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int xShmUnmap(sqlite3_file* file, int deleteFlag) { return real(file)->pMethods->xShmUnmap(real(file), deleteFlag); }
int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return real(file)->pMethods->xFetch(real(file), offset, amount, out);
}
int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

// The initializer is positional and must follow SQLite's field order. Version 3 announces the
// shared-memory and fetch methods, which are forwarded without checking the platform file's own
// version, so that file has to provide them.
const sqlite3_io_methods kMethods = {3,       xClose,     xRead,     xWrite,           xTruncate,
                                     xSync,   xFileSize,  xLock,     xUnlock,          xCheckReservedLock,
                                     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                     xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose after a failed open only if the methods are set. Keeping them null until
  // the end means each early return must clean up after itself.
  f->base.pMethods = nullptr;
  // SQLite passes a null name for temporary files. The path is then empty and no path fault can
  // match it.
  const std::string path = name ? name : "";
  {
    Faults& faultSet = faults();
    std::lock_guard lock(faultSet.mutex);
    if (matches(faultSet.failOpens, path)) {
      faultSet.lastError = faultSet.openError;
      return SQLITE_CANTOPEN;
    }
    // This matches the end of the path, unlike the other faults, so a database's name does not
    // also catch its "-wal" or "-shm" companion.
    if (!faultSet.readOnly.empty() && path.ends_with(faultSet.readOnly) && (flags & SQLITE_OPEN_READWRITE)) {
      // The create flag goes as well, because SQLite allows it only together with read-write
      // access.
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
  }
  f->real = static_cast<sqlite3_file*>(sqlite3_malloc(platformVfs->szOsFile));
  if (!f->real) return SQLITE_NOMEM;
  // Zeroing leaves the methods null if the platform fails before setting them, which the cleanup
  // below relies on.
  std::memset(f->real, 0, platformVfs->szOsFile);
  const int rc = platformVfs->xOpen(platformVfs, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // The platform's open may leave methods set even when it fails.
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    return rc;
  }
  // The path is allocated only after the open succeeded, so the failure branches have just the
  // platform file to release.
  f->path = new std::string(path);
  f->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return platformVfs->xDelete(platformVfs, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return platformVfs->xAccess(platformVfs, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return platformVfs->xFullPathname(platformVfs, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return platformVfs->xDlOpen(platformVfs, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { platformVfs->xDlError(platformVfs, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return platformVfs->xDlSym(platformVfs, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) { platformVfs->xDlClose(platformVfs, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) { return platformVfs->xRandomness(platformVfs, size, out); }
int xSleep(sqlite3_vfs*, int micros) { return platformVfs->xSleep(platformVfs, micros); }
int xCurrentTime(sqlite3_vfs*, double* out) { return platformVfs->xCurrentTime(platformVfs, out); }
// An injected error stays in effect until the next reset or a later fault replaces it, and it
// hides the platform's own error meanwhile.
int xGetLastError(sqlite3_vfs*, int size, char* out) {
  {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    if (f.lastError != 0) return f.lastError;
  }
  return platformVfs->xGetLastError(platformVfs, size, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return platformVfs->xCurrentTimeInt64(platformVfs, out);
}

sqlite3_vfs faultVfs() {
  sqlite3_vfs vfs{};
  // Version 2 adds the 64-bit clock and leaves out the system-call overrides, which are not filled
  // in.
  vfs.iVersion = 2;
  // The size tells SQLite how much to allocate for each file: the wrapper, not the platform's
  // file, which xOpen allocates separately.
  vfs.szOsFile = sizeof(FaultFile);
  vfs.mxPathname = platformVfs->mxPathname;
  vfs.zName = kName;
  vfs.xOpen = xOpen;
  vfs.xDelete = xDelete;
  vfs.xAccess = xAccess;
  vfs.xFullPathname = xFullPathname;
  vfs.xDlOpen = xDlOpen;
  vfs.xDlError = xDlError;
  vfs.xDlSym = xDlSym;
  vfs.xDlClose = xDlClose;
  vfs.xRandomness = xRandomness;
  vfs.xSleep = xSleep;
  vfs.xCurrentTime = xCurrentTime;
  vfs.xGetLastError = xGetLastError;
  vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
  return vfs;
}

}  // namespace

// May be called repeatedly: setup happens once, while each call clears the faults and makes this
// VFS the default again.
void FaultVfs::install() {
  static std::once_flag once;
  // SQLite keeps the pointer it is given, so the object must live as long as the process.
  static sqlite3_vfs vfs;
  std::call_once(once, [] {
    sqlite3_initialize();
    // The lookup has to come before this VFS is registered as default; afterwards it would find
    // itself and the forwarding calls would recurse.
    platformVfs = sqlite3_vfs_find(nullptr);
    vfs = faultVfs();
  });
  reset();
  sqlite3_vfs_register(&vfs, /*makeDflt=*/1);
}

// The fault VFS stays registered but is no longer the default. Files already open keep their
// wrappers, now without faults.
void FaultVfs::uninstall() {
  reset();
  if (platformVfs) sqlite3_vfs_register(platformVfs, /*makeDflt=*/1);
}

void FaultVfs::reset() {
  Faults& f = faults();
  std::lock_guard lock(f.mutex);
  f.failWrites.clear();
  f.failSyncs.clear();
  f.failOpens.clear();
  f.readOnly.clear();
  f.openError = 0;
  f.shmGrowthResult = 0;
  f.shmGrowthError = 0;
  f.bytesLeft = -1;
  f.failedWrites = 0;
  f.lastError = 0;
}

// Settings are read at each operation, so write and sync faults also reach files that are already
// open, while open faults affect later opens only. An empty part switches the fault off.
void FaultVfs::failWrites(const std::string& pathPart) {
  std::lock_guard lock(faults().mutex);
  faults().failWrites = pathPart;
}
void FaultVfs::failSyncs(const std::string& pathPart) {
  std::lock_guard lock(faults().mutex);
  faults().failSyncs = pathPart;
}
void FaultVfs::failOpens(const std::string& pathPart, int systemError) {
  std::lock_guard lock(faults().mutex);
  faults().failOpens = pathPart;
  faults().openError = systemError;
}
void FaultVfs::openReadOnly(const std::string& pathPart) {
  std::lock_guard lock(faults().mutex);
  faults().readOnly = pathPart;
}
// A result code of zero turns the fault off, whatever the system error.
void FaultVfs::failSharedMemoryGrowth(int resultCode, int systemError) {
  std::lock_guard lock(faults().mutex);
  faults().shmGrowthResult = resultCode;
  faults().shmGrowthError = systemError;
}
// Zero makes the next non-empty write fail, and a negative number removes the limit.
void FaultVfs::fillDiskAfter(std::int64_t bytes) {
  std::lock_guard lock(faults().mutex);
  faults().bytesLeft = bytes;
}
// Counts refusals by path and by the byte budget since the last reset; errors from the platform
// are not included.
int FaultVfs::failedWrites() {
  std::lock_guard lock(faults().mutex);
  return faults().failedWrites;
}

}  // namespace vellumo::testing
