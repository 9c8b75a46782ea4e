// WalCheckpointer: copies a database's write-ahead log back into the
// database file from a connection and a thread of its own, so that the
// connection which writes (the database worker's) never spends its time
// there.
//
// A checkpoint is the one piece of upkeep whose length has no bound tied to
// the commit that sets it off: it copies everything the log gathered since
// the last one and syncs the database file, hundreds of milliseconds on a
// busy disk. Left to the writing connection (the engine's automatic
// checkpoint), it runs inside whichever commit crosses the threshold, and
// every job queued behind that commit (an editor's save) waits for it.
//
// watch() replaces the automatic checkpoint of the writing connection with
// a hook that asks for a pass once its log holds kFramesBeforePass frames
// after a commit. A pass is PASSIVE: it copies what no reader still needs,
// never waits for a lock and never blocks the writer, which appends to the
// log meanwhile. Once a pass has copied the whole log, the writer's next
// transaction starts the log again from its beginning. A writer that
// commits job after job without a pause never lets a pass catch up, so its
// log would grow without end: such a writer (the records of a snapshot)
// waits between its jobs with whenCaughtUp() while the log is longer than
// kFramesBound. The worker is idle meanwhile, free for any other job (an
// editor's save), and the log stays about kFramesBound long. Should a
// writer not wait, the worker itself waits before its next job once the
// log passes kFramesLimit (waitIfFarBehind).
//
// Owned by whoever owns the writing connection, which must stop() it
// before that connection closes: a close, a workspace swap or a restore
// then finds no second connection on the file. The thread and its
// connection start with the first pass asked for, and again after a
// stop() when asked for once more.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "store/engine/sized_thread.h"

namespace vellumo {

class SqliteConnection;

class WalCheckpointer {
 public:
  // The engine's own threshold for its automatic checkpoint: about 4 MiB
  // of log with pages of 4 KiB.
  static constexpr int kFramesBeforePass = 1000;
  // The log past which whenCaughtUp() waits for a pass: about 16 MiB.
  static constexpr int kFramesBound = 4 * kFramesBeforePass;
  // The log past which waitIfFarBehind() waits: about 64 MiB, reached only
  // by a writer of many jobs in a row that does not wait itself.
  static constexpr int kFramesLimit = 4 * kFramesBound;

  // What one pass did: the frames in the log and those copied into the
  // database file so far (all of them when the log was copied whole), or
  // the failure that ended it (a pass interrupted by stop(), say).
  struct Pass {
    int logFrames = 0;
    int copiedFrames = 0;
    std::exception_ptr failure;
    bool copiedAll() const { return !failure && copiedFrames == logFrames; }
  };
  // Told of every pass, on the checkpointer's thread.
  using Observer = std::function<void(const Pass&)>;

  // For the database `file`; starts nothing yet. Without an observer,
  // failures are logged under "store", except those of a pass that stop()
  // interrupted (and a pass that found another checkpoint running is no
  // failure).
  explicit WalCheckpointer(std::filesystem::path file, Observer observer = {});
  // stop().
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // On the writing connection's thread: from now on its commits ask for
  // passes instead of checkpointing themselves. The connection must not
  // outlive this object with the hook on (unwatch() takes it off).
  void watch(sqlite3* writer);
  static void unwatch(sqlite3* writer);

  // Any thread: a pass runs soon after, on the checkpointer's thread.
  // Requests made while a pass runs make one more pass after it.
  void request();
  // Ends the pass that runs now (it stops with SQLITE_INTERRUPT, what it
  // copied stays), then the thread, and closes its connection, and runs
  // what waits in whenCaughtUp(). Does nothing when nothing runs. Not from
  // the checkpointer's own thread.
  void stop();

  // Any thread: runs `then` once the log is short: at once (on the
  // caller's thread) when the last commit left it under kFramesBound,
  // else after the first pass that started after the last commit (on the
  // checkpointer's thread), whether that pass copied the whole log or a
  // reader kept it from doing so (waiting longer would not help then), or
  // when the checkpointer stops.
  void whenCaughtUp(std::function<void()> then);
  // The same for the writer's own thread, before its next job, past
  // kFramesLimit only: blocks until then. The last resort that keeps the
  // log bounded whoever writes.
  void waitIfFarBehind();

 private:
  static int onCommit(void* self, sqlite3* db, const char* schema, int frames);
  void committed(int frames);
  void loop();
  Pass runPass();
  void report(const Pass& pass);
  bool caughtUpLocked(int bound) const;
  // Runs the waiters that may go now; takes the lock itself.
  void releaseWaiters();

  const std::filesystem::path file_;
  const Observer observer_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  // The writer's commits so far, and the log's frames after the last.
  std::uint64_t commits_ = 0;
  int lastCommitFrames_ = 0;
  // commits_ as the last finished pass started, if one finished.
  std::optional<std::uint64_t> passAfterCommits_;
  std::vector<std::function<void()>> waiters_;
  std::condition_variable caughtUp_;
  // Touched on the checkpointer's thread only, except for the handle,
  // which stop() interrupts under `mutex_`.
  std::unique_ptr<SqliteConnection> connection_;
  sqlite3* handle_ = nullptr;
  SizedThread thread_;
};

}  // namespace vellumo
