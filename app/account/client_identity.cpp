/*
 * Builds the name and platform this computer shows to the account service. current collects the
 * raw names, deviceName picks and tidies one, shortName limits its length, and deviceRecord puts
 * the result into JSON.
 */
#include "account/client_identity.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include "platform/device_info.h"

namespace vellumo {

namespace {

#if defined(Q_OS_MACOS)
constexpr const char* kPlatform = "macos";
constexpr const char* kFallbackName = "Mac";
#else
constexpr const char* kPlatform = "linux";
constexpr const char* kFallbackName = "Linux";
#endif

// The 6 is the length of ".local". "studio--pc_2.local" becomes "studio--pc_2" and then "studio pc
// 2", as a run of separators turns into one blank.
QString cleanHostName(QString host) {
  host = host.trimmed();
  if (host.endsWith(".local", Qt::CaseInsensitive)) host.chop(6);
  static const QRegularExpression separators("[-_]+");
  host.replace(separators, " ");
  return host.simplified();
}

}  // namespace

ClientIdentity ClientIdentity::current(DeviceInfo& device) {
  std::string computer;
  // A failure leaves the name empty, which makes deviceName turn to the host name.
  try {
    computer = device.computerName();
  } catch (const std::exception&) {
  }
  ClientIdentity identity;
  identity.platform = kPlatform;
  identity.name = deviceName(computer, device.hostName());
  return identity;
}

std::string ClientIdentity::deviceName(const std::string& computerName, const std::string& hostName) {
  QString name = QString::fromStdString(computerName).simplified();
  if (name.isEmpty()) name = cleanHostName(QString::fromStdString(hostName));
  if (name.isEmpty()) name = kFallbackName;
  return shortName(name.toStdString());
}

std::string ClientIdentity::shortName(const std::string& name) {
  const QString text = QString::fromStdString(name);
  if (text.size() <= kMaxNameUnits) return name;
  QString out;
  // Goes by code points, because one outside the basic plane takes two UTF-16 units. After 79
  // units such a character would make 81, so the loop stops at 79 instead of splitting the pair.
  for (const char32_t codePoint : text.toUcs4()) {
    const QString one = QString::fromUcs4(&codePoint, 1);
    if (out.size() + one.size() > kMaxNameUnits) break;
    out += one;
  }
  while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
  return out.toStdString();
}

nlohmann::ordered_json ClientIdentity::deviceRecord(const std::string& deviceId) const {
  nlohmann::ordered_json record;
  record["id"] = deviceId;
  record["app_id"] = appId;
  record["platform"] = platform;
  // The name is already short; the cut by code units stays as the
  // service's own limit.
  record["name"] = QString::fromStdString(name).left(kMaxNameUnits).toStdString();
  record["app_version"] = version;
  return record;
}

}  // namespace vellumo
