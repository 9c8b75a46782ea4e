/*
 * Finds the folder for the identity files by asking the system channel, and falls back to the
 * support folder when the answer is empty or the call throws.
 */
#include "diagnostics/device_id_folder.h"

#include "log/diagnostic_log.h"

namespace vellumo {

DeviceIdFolder::DeviceIdFolder(std::shared_ptr<SystemChannel> channel, std::shared_ptr<AppFolders> folders)
    : channel_(std::move(channel)), folders_(std::move(folders)) {}

std::filesystem::path DeviceIdFolder::deviceIdDirectory() {
  try {
    const auto answer = channel_->deviceIdDirectory();
    if (!answer.empty()) return std::filesystem::path(answer);
  } catch (...) {
    DiagnosticLog::record("device_id", std::current_exception());
  }
  return folders_->supportFolder();
}

std::filesystem::path DeviceIdFolder::cachedDeviceIdDirectory() {
  // The lock is held during the channel call, so concurrent first callers wait and share one
  // answer. A fallback folder is cached just the same.
  std::lock_guard lock(mutex_);
  if (!cached_) cached_ = deviceIdDirectory();
  return *cached_;
}

}  // namespace vellumo
