// FakePreferenceStore: an in-memory PreferenceStore whose operations can be
// made to fail, for the tests of everything that reads preferences.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/preference_store.h"

namespace vellumo::testing {

class FakePreferenceStore final : public PreferenceStore {
 public:
  std::map<std::string, std::string> values;
  // Keys whose reads, writes or removes fail with std::runtime_error.
  std::set<std::string> failingReads, failingWrites;
  bool failAll = false;
  int writeCount = 0;

  QCoro::Task<std::optional<std::string>> read(std::string key) override {
    if (failAll || failingReads.count(key)) throw std::runtime_error("read failed: " + key);
    auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  QCoro::Task<void> write(std::string key, std::string value) override {
    if (failAll || failingWrites.count(key)) throw std::runtime_error("write failed: " + key);
    values[key] = std::move(value);
    ++writeCount;
    co_return;
  }
  QCoro::Task<void> remove(std::string key) override {
    if (failAll || failingWrites.count(key)) throw std::runtime_error("remove failed: " + key);
    values.erase(key);
    co_return;
  }
};

}  // namespace vellumo::testing
