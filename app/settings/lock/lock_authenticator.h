// LockAuthenticator: the system's own authentication prompt (biometrics or
// the computer's password), asked with a reason text.
//
// authenticate completes when the prompt said yes; it throws LockCancelled
// when the person (or the system) cancelled, and LockUnavailable with the
// platform's code when the prompt could not be shown at all. Any other
// failure passes through unchanged.
#pragma once

#include <stdexcept>
#include <string>

#include <QCoroTask>
#include <QString>

namespace vellumo {

struct LockCancelled : std::runtime_error {
  LockCancelled() : std::runtime_error("lock prompt cancelled") {}
};

struct LockUnavailable : std::runtime_error {
  // "noCredentialsSet" and "noBiometricsEnrolled" mean the computer has no
  // password or biometrics at all.
  LockUnavailable(std::string platformCode, const std::string& message)
      : std::runtime_error(platformCode + ": " + message), code(std::move(platformCode)) {}
  std::string code;
};

class LockAuthenticator {
 public:
  virtual ~LockAuthenticator() = default;
  // Whether this computer offers a prompt the lock can use at all.
  virtual bool available() const = 0;
  virtual QCoro::Task<void> authenticate(QString reason) = 0;
};

// Where the system has no prompt the lock can use (Linux): unavailable, and
// asking fails as "cannot authenticate", never as "not secured", which would
// turn a lock off without asking.
class NoLockAuthenticator final : public LockAuthenticator {
 public:
  bool available() const override { return false; }
  QCoro::Task<void> authenticate(QString) override {
    throw LockUnavailable("notAvailable", "no system authentication on this computer");
    co_return;
  }
};

}  // namespace vellumo
