// MemoryKeychain: a keychain kept in memory, for the secure-storage tests
// and everything that reads the device id. It can also behave like a
// machine without a keychain service, one whose service never answers, or
// one that refuses access.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/secure_storage.h"

namespace vellumo::testing {

class MemoryKeychain final : public KeychainBackend {
 public:
  enum class Mode { working, absent, silent, refusing };

  void read(const std::string& key, Done done) override {
    ++reads;
    answer(std::move(done), [&] {
      const auto found = values.find(key);
      if (found == values.end()) return Result{Status::notFound, {}, {}};
      return Result{Status::ok, found->second, {}};
    });
  }
  void write(const std::string& key, const std::string& value, Done done) override {
    ++writes;
    answer(std::move(done), [&] {
      values[key] = value;
      return Result{};
    });
  }
  void remove(const std::string& key, Done done) override {
    ++removes;
    answer(std::move(done), [&] {
      values.erase(key);
      return Result{};
    });
  }

  Mode mode = Mode::working;
  std::map<std::string, std::string> values;
  int reads = 0;
  int writes = 0;
  int removes = 0;
  // The answers a silent keychain holds back.
  std::vector<Done> held;

 private:
  template <typename Work>
  void answer(Done done, Work work) {
    switch (mode) {
      case Mode::working:
        done(work());
        break;
      case Mode::absent:
        done({Status::unavailable, {}, "The name org.freedesktop.secrets was not provided"});
        break;
      case Mode::silent:
        held.push_back(std::move(done));
        break;
      case Mode::refusing:
        done({Status::failed, {}, "access denied"});
        break;
    }
  }
};

}  // namespace vellumo::testing
