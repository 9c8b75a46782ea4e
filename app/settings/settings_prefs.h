// SettingsPrefs: the one way the application reads and writes its persisted
// preferences (user settings, desktop layout, telemetry choices, lock
// settings, reminder keys, recent searches).
//
// Every entry of the platform store is loaded once into an in-memory cache;
// after that no read goes to the platform. The load is shared: operations
// that arrive while it runs wait for the same load, and a failed load fails
// each of them and is forgotten, so the next operation loads again. A write
// or remove changes the cache before the platform store is asked, so a read
// that follows gives the new value at once.
//
// UI thread only. Logs nothing itself: callers decide what a failure means.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QCoroTask>

#include "platform/preference_store.h"

namespace vellumo {

class PlatformPreferences;

class SettingsPrefs : public PreferenceStore {
 public:
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;
  // A value for writeOrRemove: none removes the key, a text is written as
  // it is, other values as their text form.
  using Value = std::variant<std::monostate, std::string, bool, std::int64_t, double>;

  // `platform` must outlive this object.
  explicit SettingsPrefs(std::shared_ptr<PlatformPreferences> platform);
  ~SettingsPrefs() override;

  QCoro::Task<std::optional<std::string>> read(std::string key) override;
  // The platform store's success flag is not looked at; its failure fails the
  // write, with the cache already holding the new value.
  QCoro::Task<void> write(std::string key, std::string value) override;
  QCoro::Task<void> remove(std::string key) override;
  QCoro::Task<void> writeOrRemove(std::string key, Value value);

  // Decimal milliseconds since the epoch; an absent key or a text that is not
  // an integer gives none; beyond +-8,640,000,000,000,000 ms throws
  // std::range_error.
  QCoro::Task<std::optional<Time>> readTime(std::string key);
  // The stored JSON list of texts. Absent, not JSON or not a list: empty. A
  // list holding anything but texts throws std::invalid_argument.
  QCoro::Task<std::vector<std::string>> readStringList(std::string key);

 private:
  struct Load;
  QCoro::Task<void> ensureLoaded();
  std::optional<std::string> cachedValue(const std::string& key) const;
  // Gives `key` its value from before a write of `failed` that did not
  // reach the store, unless another write followed it.
  void restore(const std::string& key, std::optional<std::string> value, const std::optional<std::string>& failed);

  std::shared_ptr<PlatformPreferences> platform_;
  std::optional<std::map<std::string, std::string>> cache_;
  std::shared_ptr<Load> pending_;
};

// A stored JSON list of texts, as readStringList reads it: absent, not JSON
// or not a list gives an empty list; an item that is not a text throws
// std::invalid_argument.
std::vector<std::string> preferenceStringList(const std::optional<std::string>& text);

// The text form of a value held by the platform store that is not a text
// (a number, a boolean, a list), as reads give it.
std::string preferenceText(const class QVariant& value);

}  // namespace vellumo
