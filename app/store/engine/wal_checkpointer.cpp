/*
 * Turns the writer's commit hook into passive checkpoints on a background thread. Each commit
 * records its frame count and, from kFramesBeforePass on, wakes loop(), which opens its connection
 * at the first pass and keeps it until stop(). The commit count noted as a pass starts tells
 * waiters whether that pass began after the last commit. State shared between the threads is
 * guarded by mutex_, which is released while a checkpoint, the observer or a waiter's callback
 * runs.
 */
#include "store/engine/wal_checkpointer.h"

#include "log/diagnostic_log.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {
namespace {

// A pass copies pages and syncs; it recurses over nothing.
constexpr std::size_t kCheckpointerStackBytes = 512 * 1024;

}  // namespace

WalCheckpointer::WalCheckpointer(std::filesystem::path file, Observer observer)
    : file_(std::move(file)), observer_(std::move(observer)) {}

WalCheckpointer::~WalCheckpointer() { stop(); }

void WalCheckpointer::watch(sqlite3* writer) { sqlite3_wal_hook(writer, &WalCheckpointer::onCommit, this); }

void WalCheckpointer::unwatch(sqlite3* writer) { sqlite3_wal_hook(writer, nullptr, nullptr); }

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int frames) {
  static_cast<WalCheckpointer*>(self)->committed(frames);
  // Any other result would make the statement that committed report an error, though its commit
  // stands.
  return SQLITE_OK;
}

void WalCheckpointer::committed(int frames) {
  {
    std::lock_guard lock(mutex_);
    ++commits_;
    lastCommitFrames_ = frames;
  }
  // A commit that keeps waiters back (4000 frames or more) is also past 1000, so it has asked for
  // the pass that will release them.
  if (frames >= kFramesBeforePass) request();
  // The log started again (or never grew): who waits for it goes on.
  if (frames < kFramesBound) releaseWaiters();
}

void WalCheckpointer::whenCaughtUp(std::function<void()> then) {
  {
    std::lock_guard lock(mutex_);
    if (!caughtUpLocked(kFramesBound)) {
      waiters_.push_back(std::move(then));
      return;
    }
  }
  then();
}

void WalCheckpointer::waitIfFarBehind() {
  std::unique_lock lock(mutex_);
  caughtUp_.wait(lock, [this] { return caughtUpLocked(kFramesLimit); });
}

bool WalCheckpointer::caughtUpLocked(int bound) const {
  if (lastCommitFrames_ < bound || stopping_ || !thread_.joinable()) return true;
  // With 8 commits made, a pass that started at 7 does not count; the one requested by commit 8
  // does.
  return passAfterCommits_ == commits_;
}

void WalCheckpointer::releaseWaiters() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    // The blocked writer tests kFramesLimit, not kFramesBound, so it is woken even if no callback
    // may go yet.
    caughtUp_.notify_all();
    if (waiters_.empty() || !caughtUpLocked(kFramesBound)) return;
    ready.swap(waiters_);
  }
  // Run without the lock, as a callback may call whenCaughtUp() again, which takes it.
  for (auto& then : ready) then();
}

void WalCheckpointer::request() {
  std::lock_guard lock(mutex_);
  requested_ = true;
  if (!thread_.joinable()) {
    stopping_ = false;
    thread_ = SizedThread(kCheckpointerStackBytes, [this] { loop(); });
  }
  wake_.notify_one();
}

void WalCheckpointer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    if (handle_ != nullptr) sqlite3_interrupt(handle_);
  }
  wake_.notify_one();
  // Joined without the lock, which loop() needs to finish.
  thread_.join();
  {
    std::lock_guard lock(mutex_);
    requested_ = false;
    passAfterCommits_.reset();
  }
  // stopping_ stays true until the next request(), so every waiter goes now.
  releaseWaiters();
}

void WalCheckpointer::loop() {
  for (;;) {
    std::uint64_t commits = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return requested_ || stopping_; });
      if (stopping_) break;
      requested_ = false;
      commits = commits_;
    }
    const Pass pass = runPass();
    report(pass);
    {
      std::lock_guard lock(mutex_);
      // Recorded after a failed pass too; otherwise its waiters would stay blocked.
      passAfterCommits_ = commits;
    }
    releaseWaiters();
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared under the lock before closing, so stop() cannot interrupt a connection that is going
    // away.
    handle_ = nullptr;
  }
  try {
    if (connection_) connection_->close();
  } catch (const std::exception&) {
    report(Pass{0, 0, std::current_exception()});
  }
  connection_.reset();
}

WalCheckpointer::Pass WalCheckpointer::runPass() {
  Pass pass;
  try {
    if (!connection_) {
      auto opened = std::make_unique<SqliteConnection>(file_, SqliteConnection::Mode::readWrite);
      // Never the one to end the log: closing, the writer's connection
      // copies and removes it itself.
      sqlite3_db_config(opened->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      // A first read finds the log and opens it for this connection.
      opened->select("SELECT count(*) FROM sqlite_schema");
      std::lock_guard lock(mutex_);
      // A stop() during the opening found no handle to interrupt, so it is noticed here, before
      // the checkpoint starts.
      if (stopping_) return pass;
      handle_ = opened->handle();
      connection_ = std::move(opened);
    }
    const int rc =
        sqlite3_wal_checkpoint_v2(connection_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &pass.logFrames,
                                  &pass.copiedFrames);
    // Another connection's checkpoint runs: it copies the same log.
    if (rc == SQLITE_BUSY) return pass;
    if (rc != SQLITE_OK) throw SqliteException::fromConnection(connection_->handle(), rc, "wal checkpoint");
  } catch (const std::exception&) {
    pass.failure = std::current_exception();
  }
  return pass;
}

void WalCheckpointer::report(const Pass& pass) {
  if (observer_) {
    observer_(pass);
    return;
  }
  if (!pass.failure) return;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
  DiagnosticLog::warn("store", "checkpoint_failed", pass.failure);
}

}  // namespace vellumo
