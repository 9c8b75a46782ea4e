// DeviceIdFolder: the folder of this computer's identity files (the device id
// and the installation id), as the "vellumo/system" channel names it.
//
// A host that cannot answer, or answers with nothing, leaves the application
// support folder. Thread-safe.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "log/app_folders.h"
#include "platform/system_channel.h"

namespace vellumo {

class DeviceIdFolder {
 public:
  DeviceIdFolder(std::shared_ptr<SystemChannel> channel, std::shared_ptr<AppFolders> folders);

  // Asks the channel; a failure is logged under "device_id".
  std::filesystem::path deviceIdDirectory();
  // The same, asked once per process.
  std::filesystem::path cachedDeviceIdDirectory();

 private:
  std::shared_ptr<SystemChannel> channel_;
  std::shared_ptr<AppFolders> folders_;
  std::mutex mutex_;
  std::optional<std::filesystem::path> cached_;
};

}  // namespace vellumo
