/*
 * Makes a chosen backup ready to restore: it creates a work folder, measures the file, looks for
 * the container's magic, decrypts the file into the folder if the magic is there, and reads the
 * manifest from the resulting plain archive. Each step runs in the background and is awaited
 * before the next one starts. On success the folder stays for the caller to discard; on failure it
 * is cleared here before the error is rethrown.
 */
#include "backup/backup_opener.h"

#include <array>
#include <exception>
#include <system_error>

#include "backup/background_task.h"
#include "backup/backup_worker_end.h"
#include "backup/backup_archive.h"
#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/cancel_token.h"
#include "backup/encrypted_backup_header.h"
#include "log/app_folders.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "store/engine/new_id.h"
#include "store/swap/workspace_swap_steps.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOpenerArea = "restore";

std::int64_t fileSizeOf(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) throw BackupException(BackupProblem::invalid);
  return static_cast<std::int64_t>(size);
}

}  // namespace

bool BackupOpener::isProtected(const fs::path& path) {
  try {
    ReadFile file(path);
    std::array<char, EncryptedBackupHeader::kMagic.size()> head{};
    std::size_t got = 0;
    // A file shorter than the magic ends the loop early, and only the bytes actually read are
    // compared.
    while (got < head.size()) {
      const std::size_t more = file.read(head.data() + got, head.size() - got);
      if (more == 0) break;
      got += more;
    }
    return EncryptedBackupHeader::hasMagic(std::string_view(head.data(), got));
  } catch (const FileSystemError&) {
    throw BackupException(BackupProblem::invalid);
  }
}

QCoro::Task<PreparedBackup> BackupOpener::open(fs::path path, std::optional<BackupPassword> password,
                                               std::function<void(double)> onProgress, CancelToken* cancel) {
  PreparedBackup prepared;
  prepared.folder = folders_.subfolder(kTemporaryFolder) / (std::string(kFolderPrefix) + newId());
  auto life = std::make_shared<WorkerLife>();
  // No unsealing worker exists yet, so its life starts out as ended; a failure in an earlier step
  // then does not wait for one below.
  life->markEnded();
  // The failure is stored and handled after the try block because C++ allows no co_await inside a
  // catch handler, and the cleanup has to await.
  std::exception_ptr failure;
  try {
    {
      auto making = runInBackground([folder = prepared.folder] { fs::create_directories(folder); });
      co_await std::move(making);
    }
    {
      auto sizing = runInBackground([path] { return fileSizeOf(path); });
      prepared.fileSize = co_await std::move(sizing);
    }
    bool isSealed = false;
    {
      auto asking = runInBackground([path] { return isProtected(path); });
      isSealed = co_await std::move(asking);
    }
    prepared.archivePath = path;
    if (isSealed) {
      if (!password) throw BackupException(BackupProblem::wrongPassword);
      prepared.archivePath = prepared.folder / kUnsealedName;
      life = std::make_shared<WorkerLife>();
      auto unsealing = BackgroundTask::run(
          [key = *password, input = path, output = prepared.archivePath](const BackgroundWork& work) {
            BackupCrypto::decryptFile(key, input, output, work.cancelledCheck(), work.progressSink());
          },
          "restore_unseal", onProgress, cancel, life);
      co_await std::move(unsealing);
    }
    auto reading = runInBackground([archive = prepared.archivePath] { return BackupArchive::readManifest(archive); });
    prepared.manifest = co_await std::move(reading);
    co_return prepared;
  } catch (const BackupException&) {
    failure = std::current_exception();
  } catch (...) {
    // Recorded here because the caller only receives "invalid", which no longer tells the cause.
    DiagnosticLog::record(kOpenerArea, std::current_exception());
    failure = std::make_exception_ptr(BackupException(BackupProblem::invalid));
  }
  // A cancelled unsealing settles at once while its worker may still write:
  // the folder goes only once nothing writes into it any more.
  {
    auto ended = workerEnded(life);
    co_await std::move(ended);
  }
  {
    auto removing = WorkspaceSwapSteps::clearFolder(prepared.folder, true);
    co_await std::move(removing);
  }
  std::rethrow_exception(failure);
}

QCoro::Task<void> BackupOpener::discard(PreparedBackup prepared) {
  auto removing = WorkspaceSwapSteps::clearFolder(prepared.folder, true);
  co_await std::move(removing);
}

}  // namespace vellumo
