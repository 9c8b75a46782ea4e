// AccountSwitchGate: what the account screens ask of sync when another
// account signs in while this computer still holds changes of the account
// that owns its data: how many wait, and the user's answer (lose them and
// switch, or undo the sign-in and keep them).
#pragma once

#include <QCoroTask>

#include <optional>

namespace vellumo {

class AccountSwitchGate {
 public:
  virtual ~AccountSwitchGate() = default;
  // The previous account's unsent changes; none when no switch waits.
  virtual QCoro::Task<std::optional<int>> pendingSwitchUnsent() = 0;
  // The changes are lost; the new account owns this computer's data.
  virtual QCoro::Task<void> acceptSwitch() = 0;
  // The new account is signed out again; the data and changes stay.
  virtual QCoro::Task<void> cancelSwitch() = 0;
};

}  // namespace vellumo
