/*
 * Lowers the session's synchronous level for the life of an object; a level already at NORMAL or
 * below is neither changed nor restored. SQLite refuses the change inside a transaction, so
 * construct and destroy it outside one.
 */
#include "store/engine/relaxed_commit.h"

#include <string>

#include "log/diagnostic_log.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

// PRAGMA synchronous: 1 is NORMAL, 2 FULL, 3 EXTRA.
constexpr std::int64_t kSynchronousNormal = 1;

}  // namespace

RelaxedCommit::RelaxedCommit(SqlSession& session) : session_(session) {
  level_ = sqlToInteger(session_.select("PRAGMA synchronous").at(0).at(0));
  relaxed_ = level_ > kSynchronousNormal;
  if (relaxed_) session_.execute("PRAGMA synchronous = NORMAL");
}

RelaxedCommit::~RelaxedCommit() {
  if (!relaxed_) return;
  try {
    session_.execute("PRAGMA synchronous = " + std::to_string(level_));
  } catch (const std::exception& error) {
    // A destructor must not throw, so a failure is only logged.
    DiagnosticLog::warn("store", "synchronous_restore_failed", &error);
  }
}

}  // namespace vellumo
