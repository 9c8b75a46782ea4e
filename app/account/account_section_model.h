// AccountSectionModel: what the account section shows, without a widget:
// the profile of the signed-in account and the state of its device list.
//
// It follows the session's profile changes; a new user reloads the
// devices. The list keeps this app's installations only, the current
// device first, then the most recently seen.
//
// UI thread only. Borrows the session, which must outlive the model.
#pragma once

#include <QObject>

#include <optional>
#include <vector>

#include "account/account_api.h"
#include "account/account_user.h"
#include "platform/task_scope.h"

namespace vellumo {

class AccountSession;

class AccountSectionModel final : public QObject {
  Q_OBJECT

 public:
  enum class Devices { loading, failed, ready };
  struct State {
    std::optional<AccountProfile> profile;
    Devices devices = Devices::loading;
    std::vector<DeviceEntry> entries;
  };

  explicit AccountSectionModel(AccountSession& session);

  const State& state() const { return state_; }
  AccountSession& session() { return session_; }
  // Shows the loading state and asks the service again; without a session
  // it only goes back to loading.
  void loadDevices();

  // This app's entries, the current device first, then by last seen, most
  // recent first.
  static std::vector<DeviceEntry> shown(std::vector<DeviceEntry> entries);

 signals:
  void changed();

 private:
  QCoro::Task<void> fetchDevices(int generation);

  AccountSession& session_;
  State state_;
  int generation_ = 0;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
