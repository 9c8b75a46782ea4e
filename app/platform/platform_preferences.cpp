#include "platform/platform_preferences.h"

#include <QSettings>

#include "diagnostics/coded_error.h"

namespace vellumo {
namespace {

std::unique_ptr<QSettings> open(const QString& path) {
  auto settings = path.isEmpty() ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                               "Vellumo", "Vellumo")
                                 : std::make_unique<QSettings>(path, QSettings::IniFormat);
  return settings;
}

void check(const QSettings& settings) {
  if (settings.status() == QSettings::AccessError) throw PlatformError("access", "preferences not accessible");
  if (settings.status() == QSettings::FormatError) throw PlatformError("format", "preferences unreadable");
}

}  // namespace

QSettingsPreferences::QSettingsPreferences(QString path) : path_(std::move(path)) {}

QCoro::Task<std::map<std::string, QVariant>> QSettingsPreferences::loadAll() {
  auto settings = open(path_);
  check(*settings);
  std::map<std::string, QVariant> entries;
  for (const QString& key : settings->allKeys()) entries.emplace(key.toStdString(), settings->value(key));
  co_return entries;
}

QCoro::Task<bool> QSettingsPreferences::setString(std::string key, std::string value) {
  auto settings = open(path_);
  settings->setValue(QString::fromStdString(key), QString::fromStdString(value));
  settings->sync();
  check(*settings);
  co_return true;
}

QCoro::Task<bool> QSettingsPreferences::remove(std::string key) {
  auto settings = open(path_);
  settings->remove(QString::fromStdString(key));
  settings->sync();
  check(*settings);
  co_return true;
}

}  // namespace vellumo
