/*
 * Builds the undo archive in stages, each awaited before the next: copy the database, count what
 * the copy holds, list the attachment files, then write everything in a background task. One job
 * object collects the results of the stages. Once the writing has ended, well or not, the database
 * copy is removed, and only then is a failure thrown on.
 */
#include "backup/undo_copy_writer.h"

#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "backup/background_task.h"
#include "backup/backup_worker_end.h"
#include "backup/backup_archive.h"
#include "backup/backup_format.h"
#include "backup/cancel_token.h"
#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"
#include "store/engine/schema.h"
#include "store/swap/storage_counts.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

// SQLite refuses a target file that exists and is not empty, so the folder must not already hold
// such a copy. The path is bound as a parameter and needs no quoting.
constexpr const char* kVacuumInto = "VACUUM INTO ?";
constexpr const char* kCopyName = "vellumo.sqlite";

// The stored files whose names follow the format's rule; anything else in
// the folder (a half-copied import) is no attachment.
std::vector<BackupArchiveJob::AttachmentSource> attachmentSources(const fs::path& folder) {
  std::vector<BackupArchiveJob::AttachmentSource> sources;
  std::error_code error;
  // With the error code, a missing folder gives an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    // The rule is checked on the name inside the archive, so the folder prefix is added first.
    if (!BackupFormat::attachmentEntryHash(std::string(BackupFormat::kAttachmentFolder) + name)) continue;
    sources.push_back({name, entry.path()});
  }
  return sources;
}

}  // namespace

QCoro::Task<fs::path> UndoCopyWriter::write(AppDatabase& database, fs::path attachmentsFolder, fs::path folder,
                                            CancelToken& cancel, std::function<void(double)> onProgress,
                                            BackupManifest::Time now) {
  const fs::path copy = folder / kCopyName;
  {
    auto copying = database.run([copy](SqlSession& session) { session.execute(kVacuumInto, {copy.string()}); });
    co_await std::move(copying);
  }
  BackupArchiveJob job;
  job.databasePath = copy;
  job.archivePath = folder / kArchiveName;
  job.appVersion = kAppVersion;
  job.appPlatform = kAppPlatform;
  job.schemaVersion = Schema::kVersion;
  job.createdAt = now;
  {
    // Counted from the copy, not the live database, so the numbers match what is archived.
    auto counting = StorageCounts::loadFile(copy);
    job.counts = co_await std::move(counting);
  }
  {
    auto listing = runInBackground([attachmentsFolder] { return attachmentSources(attachmentsFolder); });
    job.attachmentSources = co_await std::move(listing);
  }
  auto life = std::make_shared<WorkerLife>();
  std::exception_ptr failure;
  try {
    auto writing = BackgroundTask::run(
        [job](const BackgroundWork& work) { BackupArchive::write(job, work.progressSink(), work.cancelledCheck()); },
        "restore_undo_copy", onProgress, &cancel, life);
    co_await std::move(writing);
  } catch (...) {
    // Stored because C++ allows no co_await in a handler, and the cleanup below has to wait for
    // the worker.
    failure = std::current_exception();
  }
  // The writer removes its own archive when it stops; the copy goes once it
  // no longer reads it.
  auto ended = workerEnded(life);
  co_await std::move(ended);
  auto removing = runInBackground([copy] {
    // A copy that cannot be removed does not make the archive fail.
    std::error_code ignored;
    fs::remove(copy, ignored);
  });
  co_await std::move(removing);
  if (failure) std::rethrow_exception(failure);
  co_return job.archivePath;
}

}  // namespace vellumo
