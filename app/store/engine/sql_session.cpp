#include "store/engine/sql_session.h"

#include <sqlite3.h>

#include <utility>

#include "log/diagnostic_log.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {

namespace {
std::string savepointName(int depth) { return "vellumo_sp" + std::to_string(depth); }
}  // namespace

SqlSession::SqlSession(SqliteConnection& connection, HomeWork& home) : connection_(connection), home_(home) {}

void SqlSession::runStatement(SqliteStatement& statement, SqlRows* rows, const std::function<void(SqlRow&)>* each,
                              const std::function<void(const SqlCursor&)>* cursor) {
  const std::int64_t before = connection_.totalChanges();
  try {
    if (rows != nullptr) {
      *rows = statement.collect();
    } else if (each != nullptr) {
      statement.forEachRow(*each);
    } else if (cursor != nullptr) {
      statement.forEachCursor(*cursor);
    } else {
      statement.run();
    }
  } catch (...) {
    // A failed statement may still have changed rows before it stopped
    // (outside a transaction those changes are committed).
    if (connection_.totalChanges() != before) changed_.insert(statement.writtenTables().begin(), statement.writtenTables().end());
    // Some failures (SQLITE_FULL, SQLITE_IOERR, ...) make the engine roll
    // the whole transaction back on its own.
    if (depth_ > 0 && !connection_.inTransaction()) rolledBack_ = true;
    throw;
  }
  if (connection_.totalChanges() != before) {
    changed_.insert(statement.writtenTables().begin(), statement.writtenTables().end());
  }
}

void SqlSession::refuseAfterRollback() const {
  // Anything run now would run outside the transaction the caller believes
  // open, and commit on its own.
  if (rolledBack_) throw SqliteException(SQLITE_ABORT_ROLLBACK, "the transaction was rolled back");
}

SqlRows SqlSession::select(const std::string& sql, const SqlArgs& args) {
  refuseAfterRollback();
  auto& statement = connection_.statement(sql);
  statement.bind(args);
  SqlRows rows;
  runStatement(statement, &rows);
  return rows;
}

void SqlSession::selectEach(const std::string& sql, const SqlArgs& args, const std::function<void(SqlRow&)>& each) {
  refuseAfterRollback();
  auto& statement = connection_.statement(sql);
  statement.bind(args);
  runStatement(statement, nullptr, &each);
}

void SqlSession::scan(const std::string& sql, const SqlArgs& args,
                      const std::function<void(const SqlCursor&)>& each) {
  refuseAfterRollback();
  auto& statement = connection_.statement(sql);
  statement.bind(args);
  runStatement(statement, nullptr, nullptr, &each);
}

void SqlSession::execute(const std::string& sql, const SqlArgs& args) {
  refuseAfterRollback();
  auto& statement = connection_.statement(sql);
  statement.bind(args);
  runStatement(statement, nullptr);
}

void SqlSession::executeBatch(const std::string& sql, const std::vector<SqlArgs>& argLists) {
  refuseAfterRollback();
  auto& statement = connection_.statement(sql);
  for (const auto& args : argLists) {
    statement.bind(args);
    runStatement(statement, nullptr);
  }
}

void SqlSession::afterCommit(std::function<void()> callback) {
  if (depth_ > 0) {
    pendingCallbacks_.push_back(std::move(callback));
  } else {
    home_.push_back(std::move(callback));
  }
}

void SqlSession::markChanged(const std::string& table) { changed_.insert(table); }

std::set<std::string> SqlSession::takeCommittedChanges() {
  // Inside an open transaction nothing is committed yet.
  if (depth_ > 0) return {};
  return std::exchange(changed_, {});
}

SqlSession::Level SqlSession::begin() {
  refuseAfterRollback();
  Level level{pendingCallbacks_.size(), changed_};
  connection_.execute(depth_ == 0 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT " + savepointName(depth_));
  ++depth_;
  return level;
}

void SqlSession::commit() {
  refuseAfterRollback();
  if (depth_ > 1) {
    --depth_;
    releaseIssued_ = true;
    connection_.execute("RELEASE " + savepointName(depth_));
    releaseIssued_ = false;
    return;
  }
  connection_.execute("COMMIT");
  depth_ = 0;
  // Committed: the callbacks of the whole transaction go home in order.
  for (auto& callback : pendingCallbacks_) home_.push_back(std::move(callback));
  pendingCallbacks_.clear();
}

void SqlSession::unwind(const Level& level) noexcept {
  if (!std::exchange(releaseIssued_, false)) {
    rollback(level);
    return;
  }
  // The release failed. Had it run, a ROLLBACK TO would name a savepoint
  // that no longer exists; had it not, the savepoint sits inside the
  // enclosing level's and goes with it. Either way nothing is undone here.
  if (!connection_.inTransaction()) rolledBack_ = true;
}

void SqlSession::rollback(const Level& level) noexcept {
  // The engine may already have rolled the whole transaction back on its
  // own (SQLITE_FULL, ...): then no savepoint is left to roll back to.
  if (!connection_.inTransaction()) rolledBack_ = true;
  try {
    if (rolledBack_) {
      // Nothing left to undo in the engine.
    } else if (depth_ > 1) {
      const std::string name = savepointName(depth_ - 1);
      connection_.execute("ROLLBACK TO " + name);
      connection_.execute("RELEASE " + name);
    } else {
      connection_.execute("ROLLBACK");
    }
  } catch (const std::exception& error) {
    DiagnosticLog::record("store", error);
  }
  --depth_;
  if (depth_ == 0) rolledBack_ = false;
  pendingCallbacks_.resize(level.callbacks);
  changed_ = level.changed;
}

}  // namespace vellumo
