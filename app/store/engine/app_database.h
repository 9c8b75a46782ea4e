// AppDatabase: the one way into a Vellumo database file.
//
// Every statement runs on the instance's own worker thread, which owns the
// sqlite3 connection; callers on the UI thread await results as QCoro tasks.
// The file is opened, created or upgraded by the first job (the staged
// opener's read at start-up); later jobs wait behind it. A failed open (an
// upgrade that rolled back, a file from a newer version) fails that job and
// is tried again by the next one; callers discard the instance instead.
//
// An instance lives on the thread that created it (its "home"): results,
// after-commit callbacks and watch results arrive through that thread's
// event loop. Not copyable.
#pragma once

#include <QCoroTask>

#include <concepts>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/cross_thread_call.h"
#include "store/engine/database_worker.h"
#include "store/engine/schema.h"
#include "store/engine/sql_session.h"
#include "store/engine/watched_query.h"

namespace vellumo {

class AppFolders;

class AppDatabase {
 public:
  static constexpr const char* kFileName = "vellumo.sqlite";

  // The application's own file, kFileName in the support folder (created
  // when missing). Throws FileSystemError when the folder cannot be made.
  static std::unique_ptr<AppDatabase> connect(AppFolders& folders);
  // Any file, on a worker of its own, with the same setup and upgrades.
  static std::unique_ptr<AppDatabase> openInBackground(std::filesystem::path file);
  // Stops the worker; a connection still open is closed without reporting.
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // Runs `fn(SqlSession&)` on the worker, outside any transaction (each
  // statement commits on its own), and gives its result. The closure and
  // what it captures must be safe to use on the worker thread.
  template <typename F>
  auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>>;
  // The same inside one transaction: the unit of work. Nested transactions
  // inside `fn` become SAVEPOINTs. After the commit, the after-commit
  // callbacks run here in order before the caller resumes; after a rollback
  // none run and the failure reaches the caller.
  template <typename F>
  auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>>;

  // A typed watch: runs `read` on the worker now and again once after every
  // committed job that changed one of `tables`, and hands each record to
  // `onRecord` here. `read` decodes on the worker (the home thread gets
  // records, never rows) and must capture only values. A record equal to the
  // last one delivered is dropped (for records with operator==). A throwing
  // read delivers nothing: `onError` hears it here (without one it is logged
  // under "store"). Keep the subscription: nothing arrives after it ends.
  template <typename Record>
  WatchSubscription watch(WatchTables tables, std::function<Record(SqlSession&)> read,
                          std::function<void(Record)> onRecord, WatchErrors onError = {});

  // Closes the watched queries, then the connection, and ends the worker.
  // Throws (SqliteException) when the engine refuses to close; callers log
  // it. The instance is not used again afterwards.
  QCoro::Task<void> closeQuietly();

  // Safe from any thread: the statement the worker runs at this moment
  // fails with SQLITE_INTERRUPT (its job sees a SqliteException), which frees
  // the worker from a statement that would hold it too long. Statements
  // started later run normally; without a running statement nothing happens.
  void interrupt() { worker_->interrupt(); }

  // Completes once the write-ahead log is short again: at once when it is,
  // else when the checkpoints beside the worker have copied it (or found a
  // reader keeping them from it). For a writer of many large jobs in a
  // row, between them: its jobs then never grow the log without bound,
  // and the worker stays free for other jobs while it waits.
  QCoro::Task<void> awaitShortLog();

  const std::filesystem::path& file() const { return file_; }

  // The 42 schema entities in creation order.
  static const std::vector<SchemaEntity>& allSchemaEntities() { return Schema::allEntities(); }

 private:
  explicit AppDatabase(std::filesystem::path file);
  template <typename R>
  QCoro::Task<R> submit(std::function<R(SqlSession&)> body);

  std::filesystem::path file_;
  std::shared_ptr<DatabaseWorker> worker_;
};

template <typename R>
QCoro::Task<R> AppDatabase::submit(std::function<R(SqlSession&)> body) {
  // Jobs borrow the worker: it outlives every job queued on it (its
  // destructor runs them all first), and a job must never own it, or its last
  // reference could go on its own thread.
  DatabaseWorker* worker = worker_.get();
  // A named awaitable: GCC 12 mishandles temporaries that live across a
  // suspension inside a co_await expression.
  CrossThreadCall<R> call([worker](std::function<void()> job) { worker->submit(std::move(job)); },
                          [worker, body = std::move(body)](HomeWork& home) -> R { return worker->runJob<R>(home, body); });
  co_return co_await call;
}

template <typename Record>
WatchSubscription AppDatabase::watch(WatchTables tables, std::function<Record(SqlSession&)> read,
                                     std::function<void(Record)> onRecord, WatchErrors onError) {
  // The last record posted, touched only on the worker.
  auto last = std::make_shared<std::optional<Record>>();
  // Shared, so the worker never copies the home side's callback itself.
  auto deliver = std::make_shared<const std::function<void(Record)>>(std::move(onRecord));
  DatabaseWorker::WatchRun run = [read = std::move(read), deliver, last](SqlSession& session) -> std::function<void()> {
    Record record = read(session);
    if constexpr (std::equality_comparable<Record>) {
      if (*last && **last == record) return {};
      *last = record;
    }
    return [deliver, record = std::move(record)]() mutable { (*deliver)(std::move(record)); };
  };
  DatabaseWorker::WatchError errors;
  if (onError) errors = std::make_shared<const WatchErrors>(std::move(onError));
  return worker_->watch(tables.names(), std::move(run), std::move(errors));
}

template <typename F>
auto AppDatabase::run(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>> {
  using R = std::invoke_result_t<F, SqlSession&>;
  return submit<R>(std::function<R(SqlSession&)>(std::move(fn)));
}

template <typename F>
auto AppDatabase::transaction(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>> {
  using R = std::invoke_result_t<F, SqlSession&>;
  return submit<R>(std::function<R(SqlSession&)>(
      [fn = std::move(fn)](SqlSession& session) mutable -> R { return session.transaction(fn); }));
}

}  // namespace vellumo
