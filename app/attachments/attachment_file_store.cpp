/*
 * Imports a file in two background steps: a hashing copy under a temporary name, then a rename to
 * the name built from the hash, extension and size. Errors come back from the background as values
 * and are thrown here, in the awaiting coroutine.
 */
#include "attachments/attachment_file_store.h"


#include <cerrno>
#include <system_error>
#include <utility>

#include "attachments/attachment_files.h"
#include "platform/cross_thread_call.h"
#include "platform/durable_writes.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/hashing_copy.h"
#include "log/app_folders.h"
#include "log/coded_error.h"
#include "store/engine/new_id.h"

namespace vellumo {

namespace fs = std::filesystem;

QCoro::Task<CopiedFile> AttachmentFileStore::copyIn(fs::path source, std::string name) {
  const std::string ext = AttachmentExtension::of(name);
  // A new id per import keeps two imports of the same file from writing to one working copy.
  const fs::path working = folders_.subfolder(kTempFolder) / (newId() + ".part");
  const fs::path folder = folders_.subfolder(AttachmentFiles::kFolder);

  auto copying = runInBackground([source, working] { return HashingCopy::run(source, working, kMaxBytes); });
  const HashingCopy::Result copied = co_await std::move(copying);
  if (copied.outcome == HashingCopy::Outcome::tooLarge) throw AttachmentTooLargeException();
  if (copied.outcome == HashingCopy::Outcome::failed) throw FileSystemError(copied.error, copied.errorCode);

  StoredFile file{copied.sha256, ext, copied.size};
  const std::string storedName = StoredFileName::of(file);
  // Held before the file appears under its name: a sweep running now keeps it.
  std::shared_ptr<void> hold = files_.hold(storedName);
  const fs::path target = folder / storedName;
  // Off the UI thread: the rename, and the flush that puts the new name on
  // the disk before the row that names it is committed.
  auto placing = runInBackground([working, target, folder]() -> std::pair<const char*, int> {
    std::error_code error;
    // Equal content with an equal extension gives an equal name, so an existing target already
    // holds this file and the working copy is dropped.
    if (fs::exists(target, error)) {
      fs::remove(working, error);
      return {nullptr, 0};
    }
    fs::rename(working, target, error);
    if (error) {
      // A separate code, so that the cleanup doesn't overwrite the rename's error reported below.
      std::error_code ignored;
      fs::remove(working, ignored);
      return {"moving an imported file into the attachments folder", error.value()};
    }
    if (!durable::syncFolder(folder)) return {"flushing the attachments folder to disk", errno};
    return {nullptr, 0};
  });
  const std::pair<const char*, int> placed = co_await std::move(placing);
  // A null text means success.
  if (placed.first != nullptr) throw FileSystemError(placed.first, placed.second);
  // The hold goes along with the result, so the file stays held while the caller keeps it.
  co_return CopiedFile{std::move(file), target, std::move(hold)};
}

}  // namespace vellumo
