// SyncSettingsBridge: the synced settings between the preference store and
// the settings records. Before each apply the settings adapter gets the
// current values; a remote value that won is written to the preferences and
// announced; a local change of a synced key is stamped and queued.
//
// UI thread only. Borrows the store, the adapter and the database.
#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo {

class AppDatabase;
class SettingsRecordAdapter;
class SettingsStore;

class SyncSettingsBridge {
 public:
  using Writes = std::vector<std::pair<std::string, std::optional<std::string>>>;

  SyncSettingsBridge(SettingsStore& settings, SettingsRecordAdapter& adapter, AppDatabase& database);
  ~SyncSettingsBridge();
  SyncSettingsBridge(const SyncSettingsBridge&) = delete;
  SyncSettingsBridge& operator=(const SyncSettingsBridge&) = delete;

  // Becomes the store's binding: the keys changed so far are queued.
  QCoro::Task<void> attach();
  QCoro::Task<void> refreshValues();
  QCoro::Task<void> write(Writes writes);
  // One local change of `key`: stamped and queued unless unchanged and
  // `skipWhenUnchanged`.
  QCoro::Task<void> record(std::string key, bool skipWhenUnchanged);

 private:
  class Binding;

  SettingsStore& settings_;
  SettingsRecordAdapter& adapter_;
  AppDatabase& database_;
  std::shared_ptr<bool> alive_;
};

}  // namespace vellumo
