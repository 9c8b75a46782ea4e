// SecureStorage: small secrets kept outside the database (the device id,
// later the account session's tokens).
//
// Values go to the system keychain (the Secret Service on Linux). Where no
// keychain answers (a headless machine, CI), a caller that allows it gets a
// file fallback instead: one JSON file readable by the user alone in the
// application's support folder. The first use of the fallback is logged
// once under "secure_storage". Every answer says which backend served it,
// and a caller that refuses the fallback (a token) gets
// SecureStorageUnavailable instead, never a silent file.
//
// A keychain that does not answer within kKeychainTimeout counts as absent
// for the rest of the run, so a missing Secret Service never stalls
// start-up more than once. UI thread only; the file work runs on a worker
// thread, and the UI thread awaits it.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace vellumo {

class TimerSource;

enum class SecureBackend { keychain, file };
enum class FileFallback { allowed, refused };

// No keychain answered and the caller refused the file fallback.
class SecureStorageUnavailable : public std::runtime_error {
 public:
  SecureStorageUnavailable() : std::runtime_error("secure storage unavailable") {}
};

// The keychain refused or failed an operation it did answer.
class SecureStorageFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One keychain, answering through callbacks on the calling thread.
class KeychainBackend {
 public:
  enum class Status {
    ok,
    notFound,
    unavailable,  // no keychain service answers
    failed,       // the keychain answered with an error
  };
  struct Result {
    Status status = Status::ok;
    std::string value;  // the value read, for ok reads
    std::string error;  // the keychain's text, for failures
  };
  using Done = std::function<void(Result)>;

  virtual ~KeychainBackend() = default;
  virtual void read(const std::string& key, Done done) = 0;
  virtual void write(const std::string& key, const std::string& value, Done done) = 0;
  virtual void remove(const std::string& key, Done done) = 0;
};

// The Secret Service through qtkeychain, items under `service`.
std::unique_ptr<KeychainBackend> makeSecretServiceKeychain(std::string service);

class SecureStorage {
 public:
  // Long enough for a Secret Service woken by D-Bus activation, short enough
  // that a machine without one starts promptly.
  static constexpr std::chrono::milliseconds kKeychainTimeout{2000};
  // The fallback file's name in the support folder.
  static constexpr const char* kFallbackFileName = "secure_storage.json";

  struct Read {
    std::optional<std::string> value;
    SecureBackend backend = SecureBackend::keychain;
  };

  // Owns `keychain`; borrows `timers`, which must outlive this object.
  SecureStorage(std::unique_ptr<KeychainBackend> keychain, std::filesystem::path supportFolder, TimerSource& timers);
  SecureStorage(const SecureStorage&) = delete;
  SecureStorage& operator=(const SecureStorage&) = delete;
  ~SecureStorage();

  // The stored value of `key`, or none.
  QCoro::Task<Read> read(std::string key, FileFallback fallback);
  QCoro::Task<SecureBackend> write(std::string key, std::string value, FileFallback fallback);
  // Removing a key that is not stored succeeds.
  QCoro::Task<SecureBackend> remove(std::string key, FileFallback fallback);

  std::filesystem::path fallbackFile() const { return supportFolder_ / kFallbackFileName; }

 private:
  struct State;
  enum class Op { read, write, remove };

  QCoro::Task<KeychainBackend::Result> askKeychain(Op op, std::string key, std::string value);
  void useFallback(FileFallback fallback);

  std::shared_ptr<State> state_;
  std::filesystem::path supportFolder_;
  TimerSource& timers_;
};

}  // namespace vellumo
