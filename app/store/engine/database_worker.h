// DatabaseWorker: the thread that owns one database connection.
//
// Jobs run one at a time in submission order. The connection is opened by
// the first job that needs it (through the opener given at construction,
// which runs the per-open setup, creation and upgrades); a failed open is
// tried again by the next job. After each job the worker re-runs the watched
// queries on the tables that job committed changes to, and those whose last
// run failed, and posts their rows to the home thread (the thread that
// created the worker). The connection never copies its write-ahead log back
// into the file itself: a WalCheckpointer does that beside it, from a
// connection and a thread of its own, so no job waits for a checkpoint.
#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <map>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "store/engine/sized_thread.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/wal_checkpointer.h"
#include "store/engine/watched_query.h"

namespace vellumo {

// A statement reached a database whose connection was closed.
class DatabaseClosedError : public std::runtime_error {
 public:
  DatabaseClosedError() : std::runtime_error("the database is closed") {}
};

class DatabaseWorker : public std::enable_shared_from_this<DatabaseWorker> {
 public:
  // The worker's stack. Reading stored rows recurses over their JSON, whose
  // nesting StoredJson bounds; the size is set here rather than left to the
  // platform, whose default for secondary threads is as small as 512 KiB.
  static constexpr std::size_t kStackBytes = 8 * 1024 * 1024;

  using Opener = std::function<std::unique_ptr<SqliteConnection>()>;

  // Starts the thread; opens nothing yet. Must be created on the home thread
  // (its event loop receives the watch results). `checkpoints` hears of
  // every checkpoint pass (WalCheckpointer); without it failures are logged.
  static std::shared_ptr<DatabaseWorker> start(Opener opener, WalCheckpointer::Observer checkpoints = {});
  ~DatabaseWorker();
  DatabaseWorker(const DatabaseWorker&) = delete;
  DatabaseWorker& operator=(const DatabaseWorker&) = delete;

  // Queues `job` on the worker thread; after the worker stopped, `job` runs
  // on the caller's thread (and finds the database closed).
  void submit(std::function<void()> job);

  // Worker side: runs `body` with a session on the open connection, then
  // publishes the committed changes to the watched queries. Throws the open
  // failure, or DatabaseClosedError after close().
  template <typename R>
  R runJob(HomeWork& home, const std::function<R(SqlSession&)>& body);

  // What a watch runs on the worker: reads and decodes, then answers the
  // delivery to post home, or none when there is nothing new to deliver. A
  // throw goes to the watch's error callback (without one it is logged under
  // "store"), and the watch runs again after the next job.
  using WatchRun = std::function<std::function<void()>(SqlSession&)>;
  // Told on the home thread of each failed run of a watch, instead of the
  // "store" log; shared, so the worker never copies the home side's
  // callback itself.
  using WatchError = std::shared_ptr<const std::function<void(std::exception_ptr)>>;

  // Home side: registers a watch; `run` runs as soon as the worker gets to
  // it, then once after every job that committed a change to `tables`.
  // Deliveries run on the home thread while the subscription is active.
  WatchSubscription watch(std::set<std::string> tables, WatchRun run, WatchError onError = nullptr);
  // Worker side: forgets the watched query `id`.
  void unwatch(std::uint64_t id);

  // Worker side: drops the watched queries, stops the checkpoints, closes
  // the connection (throws SqliteException when the engine refuses) and
  // lets the thread end.
  void close();
  // Whether the connection is open (worker side).
  bool isOpen() const { return connection_ != nullptr; }
  // Any thread: makes the statement running on the connection now fail with
  // SQLITE_INTERRUPT; with none running, or no connection, does nothing.
  void interrupt();
  // Any thread: runs `then` once the write-ahead log is short again
  // (WalCheckpointer::whenCaughtUp); at once when nothing was written.
  void whenLogShort(std::function<void()> then);

 private:
  DatabaseWorker(Opener opener, WalCheckpointer::Observer checkpoints);
  // The worker thread's body. The last owner may let go of the worker on its
  // own thread (a job's closure holding the last reference): the destructor
  // then raises `gone`, and the loop returns without touching the freed
  // worker again.
  static void loop(DatabaseWorker* worker, std::shared_ptr<std::atomic<bool>> gone);
  bool take(std::function<void()>& job);
  // Before a job: waits while the write-ahead log is far too long
  // (WalCheckpointer::waitIfFarBehind).
  void waitIfLogFarBehind();
  SqliteConnection& openConnection();
  void publish(const std::set<std::string>& changedTables);
  void runWatch(std::uint64_t id);

  struct Watch {
    std::set<std::string> tables;
    WatchRun run;
    std::shared_ptr<std::atomic<bool>> active;
    WatchError onError;
  };

  Opener opener_;
  WalCheckpointer::Observer checkpointObserver_;
  // Declared before the connection, so it stops before the connection goes.
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::unique_ptr<SqliteConnection> connection_;
  // The open connection's handle for interrupt(), which other threads call;
  // the mutex keeps it from being closed under them, and the checkpointer
  // from being made or dropped under whenLogShort().
  std::mutex handleMutex_;
  sqlite3* handle_ = nullptr;
  std::atomic<bool> closed_{false};
  // Lives on the home thread; watch results are delivered through it.
  std::unique_ptr<QObject> home_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
  SizedThread thread_;

  // Touched only on the worker thread.
  std::map<std::uint64_t, Watch> watches_;
  // The watches whose last run failed.
  std::set<std::uint64_t> failedWatches_;
  std::atomic<std::uint64_t> nextWatchId_{1};
};

template <typename R>
R DatabaseWorker::runJob(HomeWork& home, const std::function<R(SqlSession&)>& body) {
  SqliteConnection& connection = openConnection();
  SqlSession session(connection, home);
  struct Publish {
    DatabaseWorker* worker;
    SqlSession& session;
    ~Publish() { worker->publish(session.takeCommittedChanges()); }
  } publishOnExit{this, session};
  return body(session);
}

}  // namespace vellumo
