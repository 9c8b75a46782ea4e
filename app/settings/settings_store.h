// SettingsStore: what settings sync works through. It knows the synced keys,
// publishes each local change of one to the attached settings-sync binding
// (or remembers it as pending while none is attached) and announces the
// keys whose values settings sync has changed.
//
// writeSynced is the one write path for a synced key: the value is written
// to the preferences and, once that has completed, published. A key outside
// the synced set is only written.
//
// One per process; UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>

#include "platform/subscription.h"

namespace vellumo {

class PreferenceStore;

// Settings sync's side of the store: pushes one setting to the account.
class SettingsSyncBinding {
 public:
  virtual ~SettingsSyncBinding() = default;
  virtual QCoro::Task<void> pushSetting(std::string key, bool sharedWithOtherApps, bool skipWhenUnchanged) = 0;
};

class SettingsStore {
 public:
  // `prefs` must outlive the store.
  explicit SettingsStore(PreferenceStore& prefs);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  PreferenceStore& prefs() { return prefs_; }
  // The keys shared with the maker's other apps, and those reset with the
  // account's settings: all synced keys, in table order.
  std::vector<std::string> sharedKeys() const;
  std::vector<std::string> resetKeys() const;

  // Writes the value; when the write completed, publishes the key. A failed
  // write publishes nothing; a failed push reaches the caller.
  QCoro::Task<void> writeSynced(std::string key, std::string value);
  // Hands a synced key to the binding, or keeps it pending without one.
  QCoro::Task<void> publish(std::string key);

  // Attaches settings sync; each pending key is pushed once, then the
  // pending set is empty.
  QCoro::Task<void> attach(std::shared_ptr<SettingsSyncBinding> binding);
  const std::set<std::string>& pendingKeys() const { return pending_; }

  // The setting ids of the synced keys that have a stored value, in table
  // order.
  QCoro::Task<std::vector<std::string>> presentKeys();

  // The change stream: settings sync announces each key it changed or
  // removed; every listener hears it.
  [[nodiscard]] Subscription listenToChanges(std::function<void(const std::string& key)> listener);
  void announceChange(const std::string& key);

 private:
  struct Listeners;

  PreferenceStore& prefs_;
  std::set<std::string> pending_;
  std::shared_ptr<SettingsSyncBinding> binding_;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace vellumo
