#include "store/engine/database_opener.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

#include "log/app_folders.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "platform/cross_thread_call.h"
#include "store/engine/database_copies.h"
#include "store/engine/interrupted_swap.h"
#include "store/engine/meta_store.h"
#include "store/engine/schema.h"
#include "store/engine/schema_migrator.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {

namespace {

// A write of the probe row that is always rolled back: a file the engine
// opened read-only (no write permission, a read-only volume) fails it.
constexpr const char* kProbeWrite = "INSERT OR REPLACE INTO meta (\"key\", value) VALUES ('open_probe', '')";

struct ProbeWritten {};

// A full disk, or the user's share of it used up.
bool isNoSpace(int osError) { return osError == ENOSPC || osError == EDQUOT; }

void probeWrite(SqlSession& session) {
  try {
    session.transaction([](SqlSession& s) {
      s.execute(kProbeWrite);
      throw ProbeWritten{};
    });
  } catch (const ProbeWritten&) {
  }
}

}  // namespace

DatabaseOpener::DatabaseOpener(AppDatabase& database, AppFolders& folders, const Clock& clock)
    : database_(database), folders_(folders), clock_(clock) {}

int DatabaseOpener::clearTemporaryFolder(const std::filesystem::path& tmp) {
  std::error_code missing;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(tmp, missing))) return 0;
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
    std::error_code error;
    std::filesystem::remove_all(entry.path(), error);
    if (!error) ++removed;
  }
  return removed;
}

std::optional<std::filesystem::path> DatabaseOpener::safetyCopy(const std::filesystem::path& path,
                                                                 Clock::TimePoint now,
                                                                 const std::filesystem::path& folder) {
  DatabaseCopies::removePartial(folder);
  if (!std::filesystem::exists(path)) return std::nullopt;
  // A direct connection without the per-open settings: the file must stay
  // exactly as the older version left it.
  SqliteConnection connection(path, SqliteConnection::Mode::readWrite);
  const int version = SchemaMigrator::storedVersion(connection);
  if (version == 0 || version >= Schema::kVersion) return std::nullopt;

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FileSystemError("cannot create " + folder.string(), error.value());
  const std::filesystem::path copy = DatabaseCopies::write(connection, folder, DatabaseCopies::fileName(version, now));
  try {
    DatabaseCopies::prune(folder);
  } catch (const std::exception& pruneError) {
    DiagnosticLog::record("migration", pruneError);
  }
  connection.close();
  return copy;
}

DatabaseOpenFailure DatabaseOpener::failureOf(const std::exception& error, DatabaseOpenFailure otherwise) {
  if (const auto* sqlite = dynamic_cast<const SqliteException*>(&error)) {
    // A full disk reaches the engine in more forms than SQLITE_FULL: the
    // shared-memory index that cannot grow, or a sync, truncate or open whose
    // system error says there is no space left.
    if (sqlite->extendedCode() == SQLITE_IOERR_SHMSIZE || isNoSpace(sqlite->systemError())) {
      return DatabaseOpenFailure::noSpace;
    }
    switch (sqlite->primaryCode()) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        return DatabaseOpenFailure::damaged;
      case SQLITE_FULL:
        return DatabaseOpenFailure::noSpace;
      case SQLITE_READONLY:
        return DatabaseOpenFailure::readOnly;
      case SQLITE_CANTOPEN:
      case SQLITE_IOERR:
      case SQLITE_PERM:
      // Held by another program for longer than a connection waits.
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return DatabaseOpenFailure::cannotOpen;
      default:
        return otherwise;
    }
  }
  std::optional<int> osError;
  if (const auto* fs = dynamic_cast<const FileSystemError*>(&error)) osError = fs->osError();
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) osError = fs->code().value();
  if (!osError) return otherwise;
  if (isNoSpace(*osError)) return DatabaseOpenFailure::noSpace;
  switch (*osError) {
    case EROFS:
    case EACCES:
    case EPERM:
      return DatabaseOpenFailure::readOnly;
    default:
      return DatabaseOpenFailure::cannotOpen;
  }
}

QCoro::Task<DatabaseOpenResult> DatabaseOpener::call() {
  try {
    const std::filesystem::path tmp = folders_.supportFolder() / "tmp";
    // Closures and tasks get statements of their own: GCC 12 destroys the
    // temporaries of a co_await full-expression twice.
    // A swap the program did not finish gets its old files back first;
    // clearing the folder would otherwise delete them.
    auto clearing = runInBackground([tmp, support = folders_.supportFolder()] {
      const int recovered = InterruptedSwap::recover(support);
      return std::pair<int, int>(recovered, clearTemporaryFolder(tmp));
    });
    const auto [recovered, removed] = co_await std::move(clearing);
    if (recovered > 0) DiagnosticLog::info("splash", "interrupted_swap_recovered");
    if (removed > 0) DiagnosticLog::info("splash", "tmp_cleared");
  } catch (const std::exception& error) {
    DiagnosticLog::record("splash", error);
  }

  try {
    const std::filesystem::path file = database_.file();
    // Only the path: the folder is made when a copy is needed.
    const std::filesystem::path safety = folders_.supportFolder() / "safety";
    const Clock::TimePoint now = clock_.now();
    auto copying = runInBackground([file, now, safety] { return safetyCopy(file, now, safety); });
    const auto copy = co_await std::move(copying);
    if (copy) DiagnosticLog::info("splash", "safety_copy");
  } catch (const std::exception& error) {
    DiagnosticLog::record("migration", error);
    co_return DatabaseOpenResult::failedWith(failureOf(error, DatabaseOpenFailure::migration));
  }

  try {
    MetaStore meta(database_);
    auto probe = meta.read("open_probe");
    co_await std::move(probe);
  } catch (const NewerSchemaError& error) {
    DiagnosticLog::record("splash", error);
    co_return DatabaseOpenResult::failed(true);
  } catch (const std::exception& error) {
    DiagnosticLog::record("splash", error);
    co_return DatabaseOpenResult::failedWith(failureOf(error, DatabaseOpenFailure::migration));
  }

  try {
    auto writing = database_.run([](SqlSession& session) { probeWrite(session); });
    co_await std::move(writing);
  } catch (const std::exception& error) {
    DiagnosticLog::record("splash", error);
    co_return DatabaseOpenResult::failedWith(failureOf(error, DatabaseOpenFailure::cannotOpen));
  }
  co_return DatabaseOpenResult::readyResult();
}

}  // namespace vellumo
