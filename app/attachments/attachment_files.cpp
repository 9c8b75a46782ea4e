/*
 * Separates wanted attachment files from unwanted ones: a stored file stays while a row names it
 * or a live handle from hold() counts it, and otherwise a sweep may delete it. Both sweeps take
 * these two sets as copies, reduce them to stems to decide about thumbnails, and delete without
 * the lock. The hold counts are shared between threads, and mutex_ guards them.
 */
#include "attachments/attachment_files.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "log/app_folders.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "store/write/attachment_names.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kArea = "attachments";
// A copy or download writes here before renaming the file into place.
constexpr const char* kPartSuffix = ".part";

// The name without its last extension: for "<sha256>.<ext>" the sha256,
// which also names the thumbnail "<sha256>.png".
std::string stem(const std::string& name) { return fs::path(name).stem().string(); }

}  // namespace

std::shared_ptr<void> AttachmentFiles::hold(const std::string& name) {
  {
    // The lock ends with this block because the deleter below takes the same non-recursive mutex:
    // if the shared_ptr cannot allocate its control block, it runs the deleter at once.
    const std::lock_guard lock(mutex_);
    ++held_[name];
  }
  // A shared_ptr made with a deleter runs it even for a null pointer, so the handle tests as null
  // yet still counts. It keeps the address of this object and must be gone before the object is.
  // Two holds on one name make the count 2; the first release leaves 1 and the entry, the second
  // erases it.
  return std::shared_ptr<void>(nullptr, [this, name](void*) {
    const std::lock_guard lock(mutex_);
    if (const auto it = held_.find(name); it != held_.end() && --it->second == 0) held_.erase(it);
  });
}

std::set<std::string> AttachmentFiles::heldNames() {
  const std::lock_guard lock(mutex_);
  std::set<std::string> names;
  for (const auto& [name, count] : held_) names.insert(name);
  return names;
}

QCoro::Task<std::set<std::string>> AttachmentFiles::referencedNames() {
  auto task = AttachmentNames::referenced(database_);
  auto names = co_await std::move(task);
  co_return names;
}

QCoro::Task<int> AttachmentFiles::sweep() {
  try {
    // A failed query throws before anything is deleted, so it cannot pass for an empty set of
    // references.
    auto task = referencedNames();
    const std::set<std::string> referenced = co_await std::move(task);
    const std::set<std::string> held = heldNames();
    const int deleted = sweepFiles(referenced, held);
    std::set<std::string> keep;
    for (const auto& name : referenced) keep.insert(stem(name));
    for (const auto& name : held) keep.insert(stem(name));
    sweepThumbs(keep);
    co_return deleted;
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  co_return 0;
}

QCoro::Task<int> AttachmentFiles::sweepNames(std::set<std::string> names) {
  try {
    auto task = referencedNames();
    const std::set<std::string> referenced = co_await std::move(task);
    const std::set<std::string> held = heldNames();
    std::set<std::string> keep;
    for (const auto& name : referenced) keep.insert(stem(name));
    for (const auto& name : held) keep.insert(stem(name));
    int deleted = 0;
    for (const std::string& name : names) {
      if (referenced.contains(name) || held.contains(name)) continue;
      // Only plain names: a row's text never reaches outside the folder.
      if (name.empty() || name.find('/') != std::string::npos || name.starts_with(".")) continue;
      std::error_code removeError;
      // For a file that is not there, remove() answers false without an error, so such a name is
      // not counted.
      if (fs::remove(folders_.subfolder(kFolder) / name, removeError)) ++deleted;
      if (removeError) {
        DiagnosticLog::record(kArea, FileSystemError("deleting an unreferenced attachment file", removeError.value()));
      }
      // Files of one hash share a thumbnail: an unreferenced "h.jpg" is deleted, but the thumbnail
      // stays while a row still names "h.png".
      if (!keep.contains(stem(name))) {
        std::error_code ignored;
        fs::remove(folders_.subfolder(kThumbsFolder) / (stem(name) + ".png"), ignored);
      }
    }
    co_return deleted;
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  co_return 0;
}

int AttachmentFiles::sweepFiles(const std::set<std::string>& referenced, const std::set<std::string>& held) {
  int deleted = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folders_.subfolder(kFolder))) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    const std::string name = entry.path().filename().string();
    if (referenced.contains(name) || held.contains(name)) continue;
    // For "h.png.part" the last five characters are cut, and a hold on "h.png" keeps the file;
    // without that hold it is deleted as a leftover.
    if (name.ends_with(kPartSuffix) && held.contains(name.substr(0, name.size() - std::strlen(kPartSuffix)))) continue;
    std::error_code removeError;
    fs::remove(entry.path(), removeError);
    if (removeError) {
      DiagnosticLog::record(kArea, FileSystemError("deleting an unreferenced attachment file", removeError.value()));
    }
    ++deleted;
  }
  return deleted;
}

void AttachmentFiles::sweepThumbs(const std::set<std::string>& keep) {
  std::error_code listError;
  fs::directory_iterator it(folders_.subfolder(kThumbsFolder), listError);
  // A thumbs folder that cannot be opened ends this step quietly, and sweep() still answers its
  // count of stored files.
  if (listError) return;
  for (const fs::directory_entry& entry : it) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored)) continue;
    if (keep.contains(stem(entry.path().filename().string()))) continue;
    // A thumbnail is made again on demand; failing to delete one is harmless.
    fs::remove(entry.path(), ignored);
  }
}

}  // namespace vellumo
