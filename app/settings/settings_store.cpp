/*
 * Writes settings to the preferences, passes synced keys on to the attached binding, and tells
 * listeners about changes announced to it. A key written before a binding is attached waits in
 * pending_, and attach later drains that set. Pushes name only the key, not its value. Announcing
 * is separate from publishing: announceChange neither writes nor pushes.
 */
#include "settings/settings_store.h"

#include <utility>

#include "platform/preference_store.h"
#include "settings/synced_settings.h"

namespace vellumo {

// Held by shared pointer so that a Subscription can refer to it weakly and may end after the store
// is gone. Ids only count up, so the map's order is the order of subscribing.
struct SettingsStore::Listeners {
  std::uint64_t next = 0;
  std::map<std::uint64_t, std::shared_ptr<std::function<void(const std::string&)>>> entries;
};

SettingsStore::SettingsStore(PreferenceStore& prefs) : prefs_(prefs), listeners_(std::make_shared<Listeners>()) {}

SettingsStore::~SettingsStore() = default;

std::vector<std::string> SettingsStore::sharedKeys() const {
  return {kSyncedSettingKeys.begin(), kSyncedSettingKeys.end()};
}

std::vector<std::string> SettingsStore::resetKeys() const { return sharedKeys(); }

QCoro::Task<void> SettingsStore::writeSynced(std::string key, std::string value) {
  // The key is copied here because publish still needs it after the write.
  auto writing = prefs_.write(key, std::move(value));
  co_await std::move(writing);
  auto publishing = publish(std::move(key));
  co_await std::move(publishing);
}

QCoro::Task<void> SettingsStore::publish(std::string key) {
  if (!isSyncedSettingKey(key)) co_return;
  if (!binding_) {
    // A set, so a key written three times before attaching is pushed once.
    pending_.insert(std::move(key));
    co_return;
  }
  // Held for the push: attaching another binding meanwhile must not end it.
  auto binding = binding_;
  auto pushing = binding->pushSetting(std::move(key), true, true);
  co_await std::move(pushing);
}

QCoro::Task<void> SettingsStore::attach(std::shared_ptr<SettingsSyncBinding> binding) {
  binding_ = std::move(binding);
  auto held = binding_;
  // Pushed in table order; a key written meanwhile goes straight to the
  // binding, so only what was pending at attach time is pushed here.
  std::vector<std::string> keys;
  for (std::string_view key : kSyncedSettingKeys) {
    // erase returns 1 only for a key that was pending. This empties those keys from the set before
    // the first suspension, so a key published during the pushes is not mixed into this batch.
    if (pending_.erase(std::string(key))) keys.emplace_back(key);
  }
  for (auto& key : keys) {
    auto pushing = held->pushSetting(std::move(key), true, true);
    co_await std::move(pushing);
  }
}

QCoro::Task<std::vector<std::string>> SettingsStore::presentKeys() {
  std::vector<std::string> ids;
  for (std::string_view key : kSyncedSettingKeys) {
    auto reading = prefs_.read(std::string(key));
    const std::optional<std::string> value = co_await std::move(reading);
    // An empty text counts as present; only an absent key is left out.
    if (value) ids.push_back(settingId(key));
  }
  co_return ids;
}

Subscription SettingsStore::listenToChanges(std::function<void(const std::string&)> listener) {
  const std::uint64_t id = listeners_->next++;
  listeners_->entries.emplace(id, std::make_shared<std::function<void(const std::string&)>>(std::move(listener)));
  return Subscription([weak = std::weak_ptr<Listeners>(listeners_), id] {
    if (auto list = weak.lock()) list->entries.erase(id);
  });
}

void SettingsStore::announceChange(const std::string& key) {
  // A snapshot: a listener may end subscriptions while it is told.
  std::vector<std::weak_ptr<std::function<void(const std::string&)>>> round;
  for (const auto& [id, entry] : listeners_->entries) round.emplace_back(entry);
  for (const auto& weak : round) {
    // The locked pointer keeps the function alive while it runs, even if it ends its own
    // subscription.
    if (auto listener = weak.lock()) (*listener)(key);
  }
}

}  // namespace vellumo
