// DeviceInfo: this computer's description as the platform gives it.
#pragma once

#include <optional>
#include <string>

namespace vellumo {

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  // The name the user gave this computer. Throws PlatformError when the
  // platform cannot describe the computer.
  virtual std::string computerName() = 0;
  // The host name as the operating system reports it, or "" when unknown.
  virtual std::string hostName() = 0;
};

// On Linux the computer's name is the pretty host name of /etc/machine-info
// when one is set, else the host name; the description is read once.
class SystemDeviceInfo final : public DeviceInfo {
 public:
  // `machineInfoPath` is replaceable for tests.
  explicit SystemDeviceInfo(std::string machineInfoPath = "/etc/machine-info");
  std::string computerName() override;
  std::string hostName() override;

 private:
  std::string machineInfoPath_;
  std::optional<std::string> computerName_;
};

}  // namespace vellumo
