// UnsentChanges: what this computer holds that the account has not received
// yet: the changes in the outbox and the attachments whose file was never
// uploaded. Signing out counts both, so that no picture or file goes
// without the user's answer.
#pragma once

#include <QCoroTask>

namespace vellumo {

class AppDatabase;
class SyncStore;

struct UnsentChanges {
  // Reads both counts on the database worker. Borrows both, which must
  // outlive the call.
  static QCoro::Task<int> count(AppDatabase& database, SyncStore& store);
};

}  // namespace vellumo
