// SystemChannel: the host's side of the method channel "vellumo/system".
//
// The application asks the host where per-computer identity files live
// ("deviceIdDirectory"). A host without a handler for the channel answers
// with a PlatformError; callers fall back to the support folder.
#pragma once

#include <memory>
#include <string>

#include "diagnostics/app_folders.h"

namespace vellumo {

class SystemChannel {
 public:
  virtual ~SystemChannel() = default;
  // The folder's path as the host gives it (may be empty). Throws
  // PlatformError when the host cannot answer.
  virtual std::string deviceIdDirectory() = 0;
};

// On Linux the application is its own host: identity files live in the
// application support folder.
class LinuxSystemChannel final : public SystemChannel {
 public:
  explicit LinuxSystemChannel(std::shared_ptr<AppFolders> folders) : folders_(std::move(folders)) {}
  std::string deviceIdDirectory() override { return folders_->supportFolder().string(); }

 private:
  std::shared_ptr<AppFolders> folders_;
};

}  // namespace vellumo
