/*
 * Each operation copies the path and its arguments into a job for the store's single-thread pool,
 * where the job opens its own QSettings, uses it and closes it. The job hands back a plain status
 * and throws nothing for a store error; the coroutine awaiting it turns a bad status into a
 * PlatformError, so the failure surfaces where the caller awaits.
 */
#include "platform/platform_preferences.h"

#include <QSettings>

#include <optional>

#include "log/coded_error.h"
#include "platform/cross_thread_call.h"

namespace vellumo {
namespace {

// An explicit path is read as INI on every platform; only an empty path takes the native format.
std::unique_ptr<QSettings> open(const QString& path) {
  auto settings = path.isEmpty() ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                               "Vellumo", "Vellumo")
                                 : std::make_unique<QSettings>(path, QSettings::IniFormat);
  return settings;
}

// What the worker saw of the store; turned into an error on the caller's side.
enum class StoreStatus { ok, access, format };

StoreStatus statusOf(const QSettings& settings) {
  switch (settings.status()) {
    case QSettings::AccessError: return StoreStatus::access;
    case QSettings::FormatError: return StoreStatus::format;
    case QSettings::NoError: break;
  }
  return StoreStatus::ok;
}

void check(StoreStatus status) {
  if (status == StoreStatus::access) throw PlatformError("access", "preferences not accessible");
  if (status == StoreStatus::format) throw PlatformError("format", "preferences unreadable");
}

struct Loaded {
  StoreStatus status = StoreStatus::ok;
  std::map<std::string, QVariant> entries;
};

Loaded loadFrom(const QString& path) {
  auto settings = open(path);
  Loaded loaded{statusOf(*settings), {}};
  // QSettings reports trouble through its status and does not throw, so without this return a
  // failed load would look like an empty store.
  if (loaded.status != StoreStatus::ok) return loaded;
  for (const QString& key : settings->allKeys()) loaded.entries.emplace(key.toStdString(), settings->value(key));
  return loaded;
}

StoreStatus writeTo(const QString& path, const QString& key, const std::optional<QString>& value) {
  auto settings = open(path);
  if (value) {
    settings->setValue(key, *value);
  } else {
    settings->remove(key);
  }
  // Writes the change out now, so the status read next covers the write and not only the opening
  // of the store.
  settings->sync();
  return statusOf(*settings);
}

}  // namespace

QSettingsPreferences::QSettingsPreferences(QString path)
    : path_(std::move(path)), queue_(std::make_unique<QThreadPool>()) {
  // One thread: writes reach the file in the order they were asked for.
  queue_->setMaxThreadCount(1);
  // A negative expiry keeps the worker thread alive between jobs, however long it sits idle.
  queue_->setExpiryTimeout(-1);
  queue_->setObjectName(QStringLiteral("vellumo-preferences"));
}

QSettingsPreferences::~QSettingsPreferences() { queue_->waitForDone(); }

QCoro::Task<std::map<std::string, QVariant>> QSettingsPreferences::loadAll() {
  auto loading = runOn(*queue_, [path = path_] { return loadFrom(path); });
  Loaded loaded = co_await std::move(loading);
  check(loaded.status);
  co_return std::move(loaded.entries);
}

QCoro::Task<bool> QSettingsPreferences::setString(std::string key, std::string value) {
  auto writing = runOn(*queue_, [path = path_, name = QString::fromStdString(key), text = QString::fromStdString(value)] {
    return writeTo(path, name, text);
  });
  const StoreStatus status = co_await std::move(writing);
  check(status);
  co_return true;
}

QCoro::Task<bool> QSettingsPreferences::remove(std::string key) {
  auto removing = runOn(*queue_, [path = path_, name = QString::fromStdString(key)] {
    // The empty optional selects removal in writeTo(). Removing an absent key changes nothing and
    // still gives true.
    return writeTo(path, name, std::nullopt);
  });
  const StoreStatus status = co_await std::move(removing);
  check(status);
  co_return true;
}

}  // namespace vellumo
