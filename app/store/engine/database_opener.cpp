#include "store/engine/database_opener.h"

#include <system_error>

#include "diagnostics/app_folders.h"
#include "diagnostics/coded_error.h"
#include "diagnostics/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "store/engine/cross_thread_call.h"
#include "store/engine/database_copies.h"
#include "store/engine/meta_store.h"
#include "store/engine/schema.h"
#include "store/engine/schema_migrator.h"
#include "store/engine/sqlite_connection.h"

namespace vellumo {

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
  if (!std::filesystem::exists(path)) return std::nullopt;
  // A direct connection without the per-open settings: the file must stay
  // exactly as the older version left it.
  SqliteConnection connection(path, SqliteConnection::Mode::readWrite);
  const int version = SchemaMigrator::storedVersion(connection);
  if (version == 0 || version >= Schema::kVersion) return std::nullopt;

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FileSystemError("cannot create " + folder.string(), error.value());
  const std::filesystem::path copy = folder / DatabaseCopies::fileName(version, now);
  std::filesystem::remove(copy);
  connection.execute("VACUUM INTO ?", {copy.string()});
  try {
    DatabaseCopies::prune(folder);
  } catch (const std::exception& pruneError) {
    DiagnosticLog::record("migration", pruneError);
  }
  connection.close();
  return copy;
}

QCoro::Task<DatabaseOpenResult> DatabaseOpener::call() {
  try {
    const std::filesystem::path tmp = folders_.supportFolder() / "tmp";
    // Closures and tasks get statements of their own: GCC 12 destroys the
    // temporaries of a co_await full-expression twice.
    auto clearing = runInBackground([tmp] { return clearTemporaryFolder(tmp); });
    const int removed = co_await std::move(clearing);
    if (removed > 0) DiagnosticLog::info("splash", "tmp_cleared");
  } catch (const std::exception& error) {
    DiagnosticLog::record("splash", error);
  }

  try {
    const std::filesystem::path file = database_.file();
    const std::filesystem::path safety = folders_.subfolder("safety");
    const Clock::TimePoint now = clock_.now();
    auto copying = runInBackground([file, now, safety] { return safetyCopy(file, now, safety); });
    const auto copy = co_await std::move(copying);
    if (copy) DiagnosticLog::info("splash", "safety_copy");
  } catch (const std::exception& error) {
    DiagnosticLog::record("migration", error);
    co_return DatabaseOpenResult::failed();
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
    co_return DatabaseOpenResult::failed();
  }
  co_return DatabaseOpenResult::readyResult();
}

}  // namespace vellumo
