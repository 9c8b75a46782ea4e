/*
 * Finds the computer's name in a machine-info file, falling back to the host name, and remembers
 * it after the first success.
 */
#include "platform/device_info.h"

#include <QString>
#include <QSysInfo>

#include <fstream>

#include "log/coded_error.h"

namespace vellumo {
namespace {

// The value of PRETTY_HOSTNAME= in a machine-info file, unquoted, or "".
std::string prettyHostName(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view kKey = "PRETTY_HOSTNAME=";
    // Matches only at the very start of a line, so commented or indented entries are skipped.
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    // The size check keeps a lone quote from counting as a pair; only matching outer quotes are
    // removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

}  // namespace

SystemDeviceInfo::SystemDeviceInfo(std::string machineInfoPath) : machineInfoPath_(std::move(machineInfoPath)) {}

std::string SystemDeviceInfo::computerName() {
  if (!computerName_) {
    std::string name = prettyHostName(machineInfoPath_);
    if (name.empty()) name = hostName();
    // Nothing is stored on failure, so the next call tries again.
    if (name.empty()) throw PlatformError("unavailable", "this computer has no name");
    computerName_ = name;
  }
  return *computerName_;
}

std::string SystemDeviceInfo::hostName() { return QSysInfo::machineHostName().toStdString(); }

}  // namespace vellumo
