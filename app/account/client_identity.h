// ClientIdentity: this program and computer as the account service sees
// them in a sign-in and in the device list.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/package_info.h"

namespace vellumo {

class DeviceInfo;

struct ClientIdentity {
  // The longest device name, in UTF-16 code units.
  static constexpr int kMaxNameUnits = 80;

  std::string appId = "vellumo";
  // "macos" in a macOS build, "linux" here.
  std::string platform;
  std::string name;
  std::string version = PackageInfo::kVersion;

  // Reads the computer's names once; a computer name the platform cannot
  // give counts as empty.
  static ClientIdentity current(DeviceInfo& device);

  // The computer name with its blanks tidied; else the host name without
  // ".local" and with "-" and "_" as blanks; else the platform's name for
  // a computer. Cut to kMaxNameUnits at whole code points.
  static std::string deviceName(const std::string& computerName, const std::string& hostName);
  // At most kMaxNameUnits UTF-16 units, never half a character, no
  // trailing blanks after a cut.
  static std::string shortName(const std::string& name);

  // {"id", "app_id", "platform", "name", "app_version"}.
  nlohmann::ordered_json deviceRecord(const std::string& deviceId) const;
};

}  // namespace vellumo
