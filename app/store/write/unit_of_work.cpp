/*
 * Registers after-commit callbacks and turns an unexpected write failure into StoreWriteFailure.
 */
#include "store/write/unit_of_work.h"

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"

namespace vellumo {

bool Transactions::afterCommit(SqlSession& session, std::function<void()> callback) {
  if (!session.inTransaction()) return false;
  session.afterCommit(std::move(callback));
  return true;
}

void UnitOfWork::fail(const std::string& label, std::exception_ptr failure) {
  // Logged before the throw, because the new exception carries nothing of the original failure.
  DiagnosticLog::record(label, failure, StackTrace::capture(1));
  throw StoreWriteFailure();
}

}  // namespace vellumo
