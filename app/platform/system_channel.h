// SystemChannel: the host's side of the method channel "vellumo/system".
//
// The application asks the host where per-computer identity files live
// ("deviceIdDirectory") and how much room the data folder's volume has
// ("freeSpace"). A host without a handler for the channel answers with a
// PlatformError; callers fall back to the support folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "log/app_folders.h"

namespace vellumo {

class SystemChannel {
 public:
  virtual ~SystemChannel() = default;
  // The folder's path as the host gives it (may be empty). Throws
  // PlatformError when the host cannot answer.
  virtual std::string deviceIdDirectory() = 0;
  // Free bytes on the volume of the data folder; none when the host cannot
  // tell (then nothing checks the space). Blocking: ask on a worker.
  virtual std::optional<std::int64_t> freeSpace() { return std::nullopt; }
};

// On Linux the application is its own host: identity files live in the
// application support folder.
class LinuxSystemChannel final : public SystemChannel {
 public:
  explicit LinuxSystemChannel(std::shared_ptr<AppFolders> folders) : folders_(std::move(folders)) {}
  std::string deviceIdDirectory() override { return folders_->supportFolder().string(); }
  // The volume's bytes available to this user; none below 1 (an answer the
  // system gives when it cannot tell).
  std::optional<std::int64_t> freeSpace() override;

 private:
  std::shared_ptr<AppFolders> folders_;
};

}  // namespace vellumo
