// SqlSession: what a unit of work sees of the database while it runs on the
// database worker.
//
// A session is borrowed for the length of one closure; it must not be kept
// or used from another thread. Statements run synchronously. The session
// records which tables committed statements changed, so watched queries on
// them run again, and collects the after-commit callbacks of the running
// transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/cross_thread_call.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sql_value.h"
#include "store/engine/sqlite_connection.h"

namespace vellumo {

class SqlSession {
 public:
  // Borrows `connection`; `home` receives the callbacks to run on the calling
  // thread once the job is done. Both outlive the session.
  SqlSession(SqliteConnection& connection, HomeWork& home);
  SqlSession(const SqlSession&) = delete;
  SqlSession& operator=(const SqlSession&) = delete;

  // One statement with positional arguments, rows addressed by column name.
  SqlRows select(const std::string& sql, const SqlArgs& args = {});
  // One statement with positional arguments, each row handed to `each` as
  // it is read (see SqliteStatement::forEachRow): for a result too long to
  // hold whole, or read once and turned into records straight away. `each`
  // runs no statement of its own on this session.
  void selectEach(const std::string& sql, const SqlArgs& args, const std::function<void(SqlRow&)>& each);
  // The same with each row read in place (see SqlCursor): for results of
  // hundreds of thousands of rows turned into compact structures.
  void scan(const std::string& sql, const SqlArgs& args, const std::function<void(const SqlCursor&)>& each);
  // One statement with positional arguments; rows are discarded.
  void execute(const std::string& sql, const SqlArgs& args = {});
  // The same prepared statement run once per argument list, in order; the
  // first failure ends the batch (inside a transaction, the caller's
  // rollback undoes the earlier rows).
  void executeBatch(const std::string& sql, const std::vector<SqlArgs>& argLists);

  // Runs `fn(*this)` inside a transaction: the outermost level is BEGIN
  // IMMEDIATE ... COMMIT, nested levels are SAVEPOINTs. A throw rolls back
  // this level (and drops its after-commit callbacks and table changes) and
  // propagates. When the engine itself rolled the whole transaction back (a
  // full disk, an I/O error), every later statement, level or commit of the
  // session throws SqliteException (SQLITE_ABORT_ROLLBACK) until the
  // outermost level has unwound. A nested level whose RELEASE fails (an
  // interrupt, say) throws as well, but its changes stay with the enclosing
  // level: the engine may report the failure after the release took effect,
  // so the enclosing level's commit or rollback decides them.
  template <typename F>
  auto transaction(F&& fn) -> std::invoke_result_t<F, SqlSession&>;

  // Runs `callback` on the calling thread after the outermost transaction
  // has committed, in registration order, just before the awaiting caller
  // resumes; never after a rollback. Outside a transaction it runs after the
  // current job. A throwing callback skips the rest and becomes the caller's
  // failure (the data stays committed).
  void afterCommit(std::function<void()> callback);

  bool inTransaction() const { return depth_ > 0; }
  int depth() const { return depth_; }
  std::int64_t lastInsertRowid() const { return connection_.lastInsertRowid(); }
  std::int64_t totalChanges() const { return connection_.totalChanges(); }
  // Declares a change of `table` that the engine cannot see (a write through
  // another connection); committed like a statement's changes.
  void markChanged(const std::string& table);

  // Tables changed by committed work since the last call; the worker takes
  // them at the end of each job.
  std::set<std::string> takeCommittedChanges();
  SqliteConnection& connection() { return connection_; }

 private:
  struct Level {
    std::size_t callbacks;
    std::set<std::string> changed;
  };
  Level begin();
  void commit();
  void rollback(const Level& level) noexcept;
  // After a throw inside the level `level`, or from its commit.
  void unwind(const Level& level) noexcept;
  // Runs the bound statement: its rows into `rows`, to `each` or to `cursor`
  // when one is given, else discarded.
  void runStatement(SqliteStatement& statement, SqlRows* rows, const std::function<void(SqlRow&)>* each = nullptr,
                    const std::function<void(const SqlCursor&)>* cursor = nullptr);
  void refuseAfterRollback() const;

  SqliteConnection& connection_;
  HomeWork& home_;
  int depth_ = 0;
  // The engine rolled back the transaction under open levels.
  bool rolledBack_ = false;
  // A nested level's RELEASE has been issued: from then on the level is
  // the enclosing one's, however the statement ends.
  bool releaseIssued_ = false;
  std::vector<std::function<void()>> pendingCallbacks_;
  std::set<std::string> changed_;
};

template <typename F>
auto SqlSession::transaction(F&& fn) -> std::invoke_result_t<F, SqlSession&> {
  const Level level = begin();
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F, SqlSession&>>) {
      fn(*this);
      commit();
    } else {
      auto result = fn(*this);
      commit();
      return result;
    }
  } catch (...) {
    unwind(level);
    throw;
  }
}

}  // namespace vellumo
