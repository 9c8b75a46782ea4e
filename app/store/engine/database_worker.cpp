#include "store/engine/database_worker.h"

#include <sqlite3.h>

#include "log/diagnostic_log.h"
#include "platform/hand_over_target.h"
#include "store/engine/schema.h"

namespace vellumo {

std::shared_ptr<DatabaseWorker> DatabaseWorker::start(Opener opener, WalCheckpointer::Observer checkpoints) {
  std::shared_ptr<DatabaseWorker> worker(new DatabaseWorker(std::move(opener), std::move(checkpoints)));
  worker->thread_ = SizedThread(kStackBytes, [raw = worker.get(), gone = worker->gone_] { loop(raw, gone); });
  return worker;
}

DatabaseWorker::DatabaseWorker(Opener opener, WalCheckpointer::Observer checkpoints)
    : opener_(std::move(opener)),
      checkpointObserver_(std::move(checkpoints)),
      home_(std::make_unique<HandOverTarget>()) {}

DatabaseWorker::~DatabaseWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    if (thread_.isCurrent()) {
      // Released from a job on the worker thread itself: the loop ends
      // after this job without reading the worker again. The home object
      // belongs to the home thread, which deletes it.
      gone_->store(true);
      thread_.detach();
      if (QObject* home = home_.release()) home->deleteLater();
    } else {
      thread_.join();
    }
  }
  // Every queued job has run. A connection nobody closed is closed here
  // without reporting.
  closed_ = true;
  {
    std::lock_guard lock(handleMutex_);
    handle_ = nullptr;
  }
  // No second connection may be on the file when this one closes.
  {
    std::lock_guard lock(handleMutex_);
    checkpointer_.reset();
  }
  connection_.reset();
}

void DatabaseWorker::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      jobs_.push_back(std::move(job));
      wake_.notify_one();
      return;
    }
  }
  job();
}

void DatabaseWorker::loop(DatabaseWorker* worker, std::shared_ptr<std::atomic<bool>> gone) {
  for (;;) {
    std::function<void()> job;
    if (!worker->take(job)) return;
    worker->waitIfLogFarBehind();
    job();
    // Dropping the job may drop the last reference to the worker.
    job = nullptr;
    if (gone->load()) return;
  }
}

bool DatabaseWorker::take(std::function<void()>& job) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
  if (jobs_.empty()) return false;
  job = std::move(jobs_.front());
  jobs_.pop_front();
  return true;
}

SqliteConnection& DatabaseWorker::openConnection() {
  if (closed_) throw DatabaseClosedError();
  if (!connection_) {
    connection_ = opener_();
    std::lock_guard lock(handleMutex_);
    if (!checkpointer_) checkpointer_ = std::make_unique<WalCheckpointer>(connection_->file(), checkpointObserver_);
    checkpointer_->watch(connection_->handle());
    handle_ = connection_->handle();
  }
  return *connection_;
}

void DatabaseWorker::interrupt() {
  std::lock_guard lock(handleMutex_);
  if (handle_) sqlite3_interrupt(handle_);
}

void DatabaseWorker::waitIfLogFarBehind() {
  // Made and dropped on this thread only.
  if (checkpointer_) checkpointer_->waitIfFarBehind();
}

void DatabaseWorker::whenLogShort(std::function<void()> then) {
  {
    std::lock_guard lock(handleMutex_);
    if (checkpointer_) {
      checkpointer_->whenCaughtUp(std::move(then));
      return;
    }
  }
  then();
}

void DatabaseWorker::close() {
  watches_.clear();
  failedWatches_.clear();
  // Stopped first, so the file has no other connection once this one is
  // closed; should the close fail, the next commit starts it again.
  if (checkpointer_) checkpointer_->stop();
  if (connection_) {
    {
      std::lock_guard lock(handleMutex_);
      handle_ = nullptr;
    }
    connection_->close();
    connection_.reset();
  }
  closed_ = true;
  std::lock_guard lock(mutex_);
  stopping_ = true;
}

WatchSubscription DatabaseWorker::watch(std::set<std::string> tables, WatchRun run, WatchError onError) {
  const std::uint64_t id = nextWatchId_++;
  auto active = std::make_shared<std::atomic<bool>>(true);
  submit([this, id, active, tables = std::move(tables), run = std::move(run), onError = std::move(onError)]() mutable {
    if (closed_) return;
    watches_[id] = Watch{std::move(tables), std::move(run), active, std::move(onError)};
    runWatch(id);
  });
  return WatchSubscription(weak_from_this(), id, std::move(active));
}

void DatabaseWorker::unwatch(std::uint64_t id) {
  // After close() the registry is empty and may be reached from another thread.
  if (closed_) return;
  watches_.erase(id);
  failedWatches_.erase(id);
}

void DatabaseWorker::publish(const std::set<std::string>& changedTables) {
  if (changedTables.empty() && failedWatches_.empty()) return;
  for (const auto& [id, watch] : watches_) {
    // A watch whose last run failed runs again after every job until it
    // succeeds, not only after a change to its tables.
    bool due = failedWatches_.count(id) > 0;
    for (const auto& table : watch.tables) due = due || changedTables.count(table) > 0;
    if (due) runWatch(id);
  }
}

void DatabaseWorker::runWatch(std::uint64_t id) {
  auto found = watches_.find(id);
  if (found == watches_.end() || !*found->second.active) return;
  const Watch& watch = found->second;
  std::function<void()> delivery;
  try {
    // A read needs no after-commit work; the session only borrows this list.
    HomeWork unused;
    SqlSession session(openConnection(), unused);
    delivery = watch.run(session);
  } catch (const std::exception& error) {
    // A watcher keeps its last result; the next job tries again.
    failedWatches_.insert(id);
    if (!watch.onError) {
      DiagnosticLog::record("store", error);
      return;
    }
    static_cast<HandOverTarget*>(home_.get())->post(
        [active = watch.active, onError = watch.onError, failure = std::current_exception()] {
          if (*active) (*onError)(failure);
        });
    return;
  }
  failedWatches_.erase(id);
  if (!delivery) return;
  // The home object is the HandOverTarget made at construction.
  static_cast<HandOverTarget*>(home_.get())->post([active = watch.active, delivery = std::move(delivery)]() mutable {
    if (!*active) return;
    // Nothing may escape into the event loop; the watcher misses one result.
    try {
      delivery();
    } catch (const std::exception& error) {
      DiagnosticLog::record("store", error);
    } catch (...) {
      DiagnosticLog::record("store", std::current_exception());
    }
  });
}

WatchTables::WatchTables(std::initializer_list<std::reference_wrapper<const TableSpec>> tables) {
  for (const TableSpec& table : tables) names_.insert(table.name);
}

WatchSubscription::WatchSubscription(std::weak_ptr<DatabaseWorker> worker, std::uint64_t id,
                                     std::shared_ptr<std::atomic<bool>> active)
    : worker_(std::move(worker)), id_(id), active_(std::move(active)) {}

WatchSubscription::~WatchSubscription() { cancel(); }

WatchSubscription::WatchSubscription(WatchSubscription&& other) noexcept
    : worker_(std::move(other.worker_)), id_(other.id_), active_(std::move(other.active_)) {}

WatchSubscription& WatchSubscription::operator=(WatchSubscription&& other) noexcept {
  if (this != &other) {
    cancel();
    worker_ = std::move(other.worker_);
    id_ = other.id_;
    active_ = std::move(other.active_);
  }
  return *this;
}

void WatchSubscription::cancel() {
  if (!active_) return;
  *active_ = false;
  active_.reset();
  if (auto worker = worker_.lock()) {
    // The job borrows the worker, which runs every queued job before it goes.
    worker->submit([raw = worker.get(), id = id_] { raw->unwatch(id); });
  }
}

}  // namespace vellumo
