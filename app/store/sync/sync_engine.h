// SyncEngine: owns the clock that stamps every local write, the outbox and
// the sync store, and keeps the clock's state in sync_meta across restarts.
//
// Building it starts nothing. start() makes sure the sync tables exist,
// reads the device id (it becomes the clock's device part), restores the
// clock from "hlc_last" and "hlc_offset_ms" and writes "hlc_device". Every
// change of the clock schedules one save for when the current event-loop
// work is done, so a burst of writes costs one save; inside withClockBatch
// saves wait for the batch's end.
//
// Nothing is sent anywhere yet: the outbox fills until an account pushes it.
//
// Lives on the UI thread; the sink and the clock it hands out are used on
// the database worker. Borrows the database, the clock and the secure
// storage, which must outlive it.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/hand_over_target.h"
#include "store/engine/hlc_clock.h"
#include "store/sync/outbox_change_sink.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_store.h"

namespace vellumo {

class AppDatabase;
class Clock;
class SecureStorage;

class SyncEngine final : public QObject {
  Q_OBJECT

 public:
  // The sync_meta keys of the clock state.
  static constexpr const char* kHlcLast = SyncStore::kClockLast;
  static constexpr const char* kHlcOffset = SyncStore::kClockOffset;
  static constexpr const char* kHlcDevice = "hlc_device";

  SyncEngine(AppDatabase& database, const Clock& clock, SecureStorage& secureStorage);
  ~SyncEngine() override;

  HlcClock& clock() { return hlc_; }
  OutboxReader& outbox() { return outbox_; }
  SyncStore& store() { return *store_; }
  // The sink of every local write: stamps from the clock, rows in the outbox.
  SyncChangeSink& sink() { return sink_; }
  // Empty until start() has read it.
  const std::string& deviceId() const { return deviceId_; }

  // Runs the start once; a later call waits for that run. Failures reach
  // every caller.
  QCoro::Task<void> start();
  // Saves the clock. The engine stays usable.
  QCoro::Task<void> stop();
  // Called when the application comes back to the foreground, so changes
  // made elsewhere arrive at once. Does nothing while no account session
  // exists, which is always so until an account can sign in.
  void wake() {}

  // Restores the clock from sync_meta; unparsable values restore as 0.
  QCoro::Task<void> loadState();
  // Writes "hlc_last" and then "hlc_offset_ms"; swallows failures (a failed
  // first write skips the second).
  QCoro::Task<void> saveClock();
  // Runs `action` as an apply batch: clock changes inside it are saved
  // once, when the outermost batch ends, whether it succeeded or failed.
  template <typename Action>
  auto withClockBatch(Action action) -> decltype(action());

  // The clock's change callback; safe from any thread.
  void markClockChanged();

 signals:
  void startFinished();

 private:
  enum class StartState { idle, running, done, failed };

  QCoro::Task<void> runStart();
  void runScheduledSave();
  QCoro::Task<void> endClockBatch();

  AppDatabase& database_;
  SecureStorage& secureStorage_;
  // Shared with the closures that run on the database worker.
  std::shared_ptr<SyncStore> store_;
  HlcClock hlc_;
  OutboxReader outbox_;
  OutboxChangeSink sink_;
  std::string deviceId_;
  StartState startState_ = StartState::idle;
  std::exception_ptr startFailure_;
  std::atomic<bool> clockDirty_ = false;
  std::atomic<bool> saveScheduled_ = false;
  std::atomic<int> applyDepth_ = 0;
  // The clock may tick on the database worker; the save runs here.
  HandOverTarget handOver_{this};
};

template <typename Action>
auto SyncEngine::withClockBatch(Action action) -> decltype(action()) {
  ++applyDepth_;
  std::exception_ptr failure;
  auto running = action();
  using Task = decltype(running);
  if constexpr (std::is_same_v<Task, QCoro::Task<void>>) {
    try {
      co_await std::move(running);
    } catch (...) {
      failure = std::current_exception();
    }
    auto ending = endClockBatch();
    co_await std::move(ending);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<typename Task::value_type> result;
    try {
      result.emplace(co_await std::move(running));
    } catch (...) {
      failure = std::current_exception();
    }
    auto ending = endClockBatch();
    co_await std::move(ending);
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }
}

}  // namespace vellumo
