// PlatformPreferences: the platform's own key-value preference store.
//
// Keys reach it with the application's fixed 8-character prefix already
// added (PlatformPreferences::kKeyPrefix); the cached SettingsPrefs above it
// adds and strips the prefix. Operations may fail by throwing.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <QCoroTask>
#include <QThreadPool>
#include <QString>
#include <QVariant>

namespace vellumo {

class PlatformPreferences {
 public:
  // Every key this application keeps in the platform store starts with it, so
  // a load can tell our entries from anything else stored beside them.
  static constexpr std::string_view kKeyPrefix = "vellumo.";

  virtual ~PlatformPreferences() = default;
  // Every entry of the store, keys as stored (with their prefix).
  virtual QCoro::Task<std::map<std::string, QVariant>> loadAll() = 0;
  // Store a text value; the flag is the platform's success report.
  virtual QCoro::Task<bool> setString(std::string key, std::string value) = 0;
  virtual QCoro::Task<bool> remove(std::string key) = 0;
};

// The platform store on Qt's settings: an INI file in the user's
// configuration folder on Linux, the user defaults on macOS.
//
// Every read and write runs on one worker thread of its own, in call order:
// a write rewrites and syncs the whole file, which the UI thread must not
// wait for. Destroying the store waits for the writes already queued, so
// none is lost at exit.
class QSettingsPreferences final : public PlatformPreferences {
 public:
  // Without a path, the platform's usual place for the application's settings.
  explicit QSettingsPreferences(QString path = {});
  ~QSettingsPreferences() override;
  QCoro::Task<std::map<std::string, QVariant>> loadAll() override;
  QCoro::Task<bool> setString(std::string key, std::string value) override;
  QCoro::Task<bool> remove(std::string key) override;

 private:
  QString path_;
  std::unique_ptr<QThreadPool> queue_;
};

}  // namespace vellumo
