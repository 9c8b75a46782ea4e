/*
 * Restores the stamping clock at start and afterwards turns its ticks into a small number of
 * saves. A tick sets clockDirty_ and, if no save is scheduled, posts runScheduledSave() to the
 * engine's thread. While an apply batch is open neither step saves, and endClockBatch() does it
 * when the outermost batch ends. startState_ lets several callers of start() share one run and its
 * failure.
 */
#include "store/sync/sync_engine.h"

#include <QCoroSignal>
#include <QCoreApplication>
#include <QMetaObject>

#include <charconv>

#include "platform/detached_task.h"
#include "store/engine/app_database.h"
#include "store/sync/device_id.h"

namespace vellumo {
namespace {

// A tolerant integer parse: the whole text in `base`, else none.
template <typename T>
std::optional<T> parsed(std::string_view text, int base) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character it cannot use, so the end is compared too: "12" gives
  // 12, while "12x" gives none.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

struct SavedClock {
  std::optional<std::string> last;
  std::optional<std::string> offset;
};

}  // namespace

// outbox_ and sink_ take references to the store and the clock, so store_ and hlc_ must stay
// declared before them.
SyncEngine::SyncEngine(AppDatabase& database, const Clock& clock, SecureStorage& secureStorage)
    : database_(database),
      secureStorage_(secureStorage),
      store_(std::make_shared<SyncStore>()),
      hlc_(clock),
      outbox_(*store_, clock),
      sink_(outbox_, *store_, hlc_) {
  hlc_.setOnChange([this](HlcClock&) { markClockChanged(); });
  // The last changes of a run are saved on the way out; the database worker
  // runs every job queued before it stops.
  if (auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
      if (clockDirty_.load()) startDetached(saveClock(), "sync");
    });
  }
}

SyncEngine::~SyncEngine() { outbox_.close(); }

QCoro::Task<void> SyncEngine::start() {
  if (startState_ == StartState::idle) {
    auto running = runStart();
    co_await std::move(running);
    co_return;
  }
  // A caller arriving during the run waits for the signal and then falls through to the failure
  // test; after a finished start it returns at once.
  if (startState_ == StartState::running) {
    auto finished = qCoro(this, &SyncEngine::startFinished);
    co_await std::move(finished);
  }
  if (startState_ == StartState::failed) std::rethrow_exception(startFailure_);
}

QCoro::Task<void> SyncEngine::runStart() {
  // Set before the first co_await, or a second start() would still see idle and begin another run.
  startState_ = StartState::running;
  try {
    auto preparing = database_.run([store = store_](SqlSession& session) { store->ensureReady(session); });
    co_await std::move(preparing);
    auto loading = DeviceId::load(secureStorage_);
    const std::string deviceId = co_await std::move(loading);
    deviceId_ = deviceId;
    hlc_.setDevice(deviceId);
    auto restoring = loadState();
    co_await std::move(restoring);
    auto writing = database_.run([store = store_, deviceId](SqlSession& session) {
      store->setMeta(session, kHlcDevice, deviceId);
    });
    co_await std::move(writing);
  } catch (...) {
    // The exception and the state are stored before the signal, because a waiting start() reads
    // both when it resumes.
    startFailure_ = std::current_exception();
    startState_ = StartState::failed;
    emit startFinished();
    throw;
  }
  startState_ = StartState::done;
  emit startFinished();
}

QCoro::Task<void> SyncEngine::stop() {
  auto saving = saveClock();
  co_await std::move(saving);
}

QCoro::Task<void> SyncEngine::loadState() {
  auto reading = database_.run([store = store_](SqlSession& session) {
    return SavedClock{store->getMeta(session, kHlcLast), store->getMeta(session, kHlcOffset)};
  });
  const SavedClock saved = co_await std::move(reading);
  const std::int64_t offset = saved.offset ? parsed<std::int64_t>(*saved.offset, 10).value_or(0) : 0;
  std::int64_t wall = 0;
  std::uint32_t counter = 0;
  if (saved.last) {
    const std::string_view last = *saved.last;
    // "1700-1f-x" restores wall 1700 and counter 31, as the counter is hexadecimal. What follows
    // the second dash is ignored; the device was set by setDevice().
    const std::size_t dash = last.find('-');
    if (dash != std::string_view::npos) {
      const std::string_view rest = last.substr(dash + 1);
      wall = parsed<std::int64_t>(last.substr(0, dash), 10).value_or(0);
      counter = parsed<std::uint32_t>(rest.substr(0, rest.find('-')), 16).value_or(0);
    }
  }
  hlc_.restore(counter, wall, offset);
}

QCoro::Task<void> SyncEngine::saveClock() {
  // Cleared before the state is read, so a tick in between marks the clock dirty again; clearing
  // it afterwards could lose that tick.
  clockDirty_.store(false);
  const HlcClock::State state = hlc_.state();
  try {
    auto writing = database_.run([store = store_, state](SqlSession& session) { store->saveClock(session, state); });
    co_await std::move(writing);
  } catch (...) {
    // Saved again with the next change, at stop or when data is cleared.
  }
}

void SyncEngine::markClockChanged() {
  clockDirty_.store(true);
  // exchange() returns the old value, so in a burst only the first tick posts. The batch test
  // comes first, so a tick inside a batch does not claim the schedule.
  if (applyDepth_.load() > 0 || saveScheduled_.exchange(true)) return;
  // Queued to the engine's thread: the save runs once the current work is
  // done, whichever thread ticked.
  handOver_.post([this] { runScheduledSave(); });
}

void SyncEngine::runScheduledSave() {
  // Reset before the tests, so that a tick from here on can post a new save even when this one
  // does nothing.
  saveScheduled_.store(false);
  if (applyDepth_.load() > 0 || !clockDirty_.load()) return;
  startDetached(saveClock(), "sync");
}

QCoro::Task<void> SyncEngine::endClockBatch() {
  // With two nested batches the inner end lowers the depth from 2 to 1 and returns; the outer one
  // reaches 0 and saves if anything ticked.
  if (--applyDepth_ > 0 || !clockDirty_.load()) co_return;
  auto saving = saveClock();
  co_await std::move(saving);
}

}  // namespace vellumo
