/*
 * Carries synced setting values both ways between the preference store and the settings adapter. A
 * local change arrives through Binding, which calls record: it loads all present values into the
 * adapter, then has the adapter record the change in a database session. Values from the other
 * direction go through write, which stores and announces each key. Bridge and Binding share one
 * flag, so a binding the store still holds can tell that the bridge is gone.
 */
#include "sync/engine/sync_settings_bridge.h"

#include <map>

#include "platform/preference_store.h"
#include "settings/settings_store.h"
#include "settings/synced_settings.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "sync/apply/settings_record_adapter.h"

namespace vellumo {

// The store's binding; it may outlive the bridge and then does nothing.
class SyncSettingsBridge::Binding final : public SettingsSyncBinding {
 public:
  // Holds a plain reference to the bridge but shares ownership of the flag, so the flag stays
  // readable after the bridge is destroyed.
  Binding(SyncSettingsBridge& bridge, std::shared_ptr<bool> alive) : bridge_(bridge), alive_(std::move(alive)) {}
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  QCoro::Task<void> pushSetting(std::string key, bool /*sharedWithOtherApps*/, bool skipWhenUnchanged) override {
    // Must come before any use of bridge_, which dangles once the flag is false.
    if (!*alive_) co_return;
    std::shared_ptr<bool> alive = alive_;
    auto recording = bridge_.record(std::move(key), skipWhenUnchanged);
    co_await std::move(recording);
  }

 private:
  SyncSettingsBridge& bridge_;
  std::shared_ptr<bool> alive_;
};

SyncSettingsBridge::SyncSettingsBridge(SettingsStore& settings, SettingsRecordAdapter& adapter, AppDatabase& database)
    : settings_(settings), adapter_(adapter), database_(database), alive_(std::make_shared<bool>(true)) {}

SyncSettingsBridge::~SyncSettingsBridge() { *alive_ = false; }

QCoro::Task<void> SyncSettingsBridge::attach() {
  auto attaching = settings_.attach(std::make_shared<Binding>(*this, alive_));
  co_await std::move(attaching);
}

QCoro::Task<void> SyncSettingsBridge::refreshValues() {
  std::map<std::string, std::optional<std::string>> values;
  for (const std::string_view key : kSyncedSettingKeys) {
    auto reading = settings_.prefs().read(std::string(key));
    std::optional<std::string> value = co_await std::move(reading);
    // An unset key is left out of the map rather than passed as an empty string, so the adapter
    // can tell the two apart.
    if (value) values.emplace(std::string(key), std::move(value));
  }
  adapter_.setValues(std::move(values));
}

// Takes the list by value so that it lives in the coroutine frame across the awaits. An entry
// without a value removes its key, while an empty string is still written. If one write throws,
// the entries before it stay written and announced.
QCoro::Task<void> SyncSettingsBridge::write(Writes writes) {
  for (const auto& [key, value] : writes) {
    if (value) {
      auto writing = settings_.prefs().write(key, *value);
      co_await std::move(writing);
    } else {
      auto removing = settings_.prefs().remove(key);
      co_await std::move(removing);
    }
    // Announced only after the awaited write or removal, so that a listener reading the preference
    // finds the new state.
    settings_.announceChange(key);
  }
}

QCoro::Task<void> SyncSettingsBridge::record(std::string key, bool skipWhenUnchanged) {
  // The adapter works on the values it was last given, so they are reloaded first; otherwise it
  // would record the change with the value from before it.
  auto refreshing = refreshValues();
  co_await std::move(refreshing);
  auto recording = database_.run([adapter = &adapter_, key, skipWhenUnchanged](SqlSession& s) {
    return adapter->recordLocalChange(s, key, skipWhenUnchanged);
  });
  co_await std::move(recording);
}

}  // namespace vellumo
