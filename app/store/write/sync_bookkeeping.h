// SyncBookkeeping: what sync keeps about its exchange with the server, as
// opposed to the data it exchanged.
#pragma once

#include <QCoroTask>

namespace vellumo {

class AppDatabase;

struct SyncBookkeeping {
  // Empties the outbox and the parked records and drops the sync meta
  // values except the clock stamps and the seen settings, on the database
  // worker; tables that do not exist yet are skipped. After a workspace swap
  // the new data has never been exchanged. `database` must outlive the call.
  static QCoro::Task<void> reset(AppDatabase& database);
};

}  // namespace vellumo
