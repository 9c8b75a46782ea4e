// PreferenceStore: the raw text operations on the persisted preferences.
//
// Every value is text under a snake_case key (enum values by name, booleans
// "true"/"false", lists as a JSON array, times as decimal milliseconds).
// Operations complete asynchronously and may fail (a failed load, a failed
// write); callers decide what to log and which default to use. The settings
// subsystem supplies the cached implementation over the platform's store;
// tests use an in-memory fake whose operations can be made to fail.
#pragma once

#include <optional>
#include <string>

#include <QCoroTask>

namespace vellumo {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  // The stored text, or none when the key is absent.
  virtual QCoro::Task<std::optional<std::string>> read(std::string key) = 0;
  // Visible to the next read at once, even before the write completes.
  virtual QCoro::Task<void> write(std::string key, std::string value) = 0;
  virtual QCoro::Task<void> remove(std::string key) = 0;
};

}  // namespace vellumo
