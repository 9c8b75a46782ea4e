/*
 * Erases the local data step by step, moving to the next only once the last has finished: database
 * files, folders, log, then preferences. File work runs on workers, while the coroutine itself
 * steps through the preferences.
 */
#include "backup/data_tools_erase.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "log/coded_error.h"
#include "log/file_log_sink.h"
#include "platform/cross_thread_call.h"
#include "platform/preference_store.h"
#include "store/engine/app_database.h"
#include "store/swap/workspace_swap_steps.h"

namespace vellumo {
namespace {

void deleteIfThere(const std::filesystem::path& path) {
  // A file that is not there sets no error, so only a real failure throws.
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error) throw FileSystemError("deleteSync failed: " + path.string(), error.value());
}

}  // namespace

void EraseAllWork::deleteSideFiles(const std::filesystem::path& database) {
  for (const std::string_view suffix : WorkspaceSwapSteps::kSideFileSuffixes) {
    deleteIfThere(database.string() + std::string(suffix));
  }
}

QCoro::Task<void> EraseAllWork::run() {
  auto deleting = runInBackground([database = support_ / AppDatabase::kFileName] {
    // Side files go first: if one cannot be deleted, the database stays, and no leftover "-wal" is
    // met by a new database at the same path.
    deleteSideFiles(database);
    deleteIfThere(database);
  });
  co_await std::move(deleting);
  for (const std::string_view name : kEmptiedFolders) {
    auto clearing = WorkspaceSwapSteps::clearFolder(support_ / name);
    co_await std::move(clearing);
  }
  if (log_) {
    // The copied pointer keeps the sink alive while the worker clears it.
    auto clearingLog = runInBackground([log = log_] { log->clear(); });
    co_await std::move(clearingLog);
  }
  for (const std::string_view key : kDeviceLocalKeys) {
    auto removal = prefs_.remove(std::string(key));
    co_await std::move(removal);
  }
}

}  // namespace vellumo
