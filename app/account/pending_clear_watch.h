// PendingClearWatch: finishes a clear of this computer's data that was
// interrupted (a crash, a failure), as soon as it is built (start-up) and
// again at every change of the signed-in user, signed out included, so
// that an account's data never stays behind for good.
//
// UI thread only. Borrows the session and the clear, which must outlive it.
#pragma once

#include <QObject>

#include "platform/task_scope.h"

namespace vellumo {

class AccountSession;
class LocalDataClear;

class PendingClearWatch final : public QObject {
 public:
  PendingClearWatch(AccountSession& session, LocalDataClear& clear);

 private:
  QCoro::Task<void> resume();

  LocalDataClear& clear_;
  bool running_ = false;
  bool again_ = false;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
