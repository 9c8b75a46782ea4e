// The engine's start and its clock state, the outbox reader and the change
// sink, over a real database and a keychain kept in memory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <map>
#include <string>

#include "platform/secure_storage.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"
#include "store/sync/device_id.h"
#include "support/memory_keychain.h"
#include "store/sync/sync_engine.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Equal to the manual clock's starting time, which the expected states below are counted from.
constexpr std::int64_t kEngineWall = 1768478400000;
constexpr const char* kEngineDevice = "00112233445566778899aabbccddeeff";

// The engine is built but not started here, so a test can first fill the keychain and the meta
// table that start() reads.
class SyncEngineTest : public ::testing::Test {
 protected:
  // The engine was built on the database, so it goes first; then the close is awaited while the
  // temporary folder still exists.
  void TearDown() override {
    engine.reset();
    awaitTask(db->closeQuietly());
  }

  // Waits for the job to end, which is why the lambdas below may capture by reference. No
  // transaction is opened here; a test that needs one opens it itself.
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  std::optional<std::string> meta(const std::string& key) {
    return run([&](SqlSession& s) { return engine->store().getMeta(s, key); });
  }
  void setMeta(const std::string& key, const std::string& value) {
    run([&](SqlSession& s) { engine->store().setMeta(s, key, value); });
  }
  // Runs what is queued for the UI thread (the scheduled clock saves).
  static void settle() {
    // Several rounds, so that events queued while an earlier round was being handled get their
    // turn too.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(temp / "db.sqlite");
  // A plain pointer to the keychain that the storage owns. It must be declared before storage:
  // members are initialised in order, and a later "= nullptr" would wipe the pointer that the
  // lambda has just set.
  testing::MemoryKeychain* keychain = nullptr;
  SecureStorage storage{[this] {
                          auto memory = std::make_unique<testing::MemoryKeychain>();
                          keychain = memory.get();
                          return memory;
                        }(),
                        temp / "support", timers};
  std::unique_ptr<SyncEngine> engine = std::make_unique<SyncEngine>(*db, clock, storage);
};

TEST_F(SyncEngineTest, StartReadsTheDeviceIdRestoresTheClockAndWritesTheDevice) {
  keychain->values[DeviceId::kStorageKey] = kEngineDevice;
  // The saved form is the wall in decimal, a dash and the counter in hex, so 1f is 31.
  setMeta("hlc_last", "1768478400500-1f");
  setMeta("hlc_offset_ms", "-250");
  awaitTask(engine->start());
  EXPECT_EQ(engine->deviceId(), kEngineDevice);
  EXPECT_EQ(engine->clock().device(), kEngineDevice);
  EXPECT_EQ(engine->clock().state(), (HlcClock::State{kEngineWall + 500, 0x1f, -250}));
  EXPECT_EQ(meta("hlc_device"), kEngineDevice);
  // The clock goes on above the restored stamp.
  EXPECT_EQ(engine->sink().nextStamp(), HlcTimestamp({kEngineWall + 500, 0x20, kEngineDevice}).toString());
  // A second start is the same start.
  awaitTask(engine->start());
  // One read after two starts shows that the second start did not go back to the keychain.
  EXPECT_EQ(keychain->reads, 1);
}

TEST_F(SyncEngineTest, SavedClockValuesRestoreByTheirOwnParsingRules) {
  const struct {
    std::optional<std::string> last;
    std::optional<std::string> offset;
    HlcClock::State state;
  } cases[] = {
      {"42-a", "5", {42, 10, 5}},
      {"42", "5", {0, 0, 5}},
      {"x-a", "zz", {0, 10, 0}},
      {"42-a", "1.5", {42, 10, 0}},
      {"42-zz-3", std::nullopt, {42, 0, 0}},
      {std::nullopt, "-7", {0, 0, -7}},
      {std::nullopt, std::nullopt, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Each part is read by itself. "42-a" gives wall 42 and counter 10; "x-a" loses the wall but
    // keeps the 10; "42" has no dash and gives 0 for both; an offset of "1.5" is no whole number
    // and becomes 0.
    SCOPED_TRACE(c.last.value_or("(none)") + " / " + c.offset.value_or("(none)"));
    run([&](SqlSession& s) {
      engine->store().setMeta(s, "hlc_last", c.last);
      engine->store().setMeta(s, "hlc_offset_ms", c.offset);
    });
    // Values that no case expects, so a field that loadState left untouched would show up.
    engine->clock().restore(99, 99, 99);
    awaitTask(engine->loadState());
    EXPECT_EQ(engine->clock().state(), c.state);
  }
}

TEST_F(SyncEngineTest, ClockChangesAreSavedOncePerBurstAndHeldBackInsideABatch) {
  awaitTask(engine->start());
  for (int i = 0; i < 3; ++i) engine->sink().nextStamp();
  // The stamps have so far only scheduled a save, and starting the engine wrote no clock value
  // either.
  EXPECT_EQ(meta("hlc_last"), std::nullopt);
  settle();
  // Three stamps used the counters 0, 1 and 2, and the one save holds the last.
  EXPECT_EQ(meta("hlc_last"), std::to_string(kEngineWall) + "-2");
  EXPECT_EQ(meta("hlc_offset_ms"), "0");

  // Inside a batch nothing is saved until it ends, whatever its outcome.
  const auto failing = [this]() -> QCoro::Task<void> {
    // The service's time one second behind sets the wall to W-1000, the counter to 0 and the
    // offset to -1000. Inside the batch even settle() leaves the old values stored.
    engine->clock().adjustToServer(kEngineWall - 1000);
    settle();
    EXPECT_EQ(meta("hlc_offset_ms"), "0");
    throw std::runtime_error("apply failed");
    // Never reached, but it makes the lambda a coroutine, so the exception travels in the task and
    // not out of the call.
    co_return;
  };
  // The lambda is a named variable because a coroutine lambda reads its captures from the lambda
  // object, which has to outlive the task.
  EXPECT_THROW(awaitTask(engine->withClockBatch(failing)), std::runtime_error);
  EXPECT_EQ(meta("hlc_offset_ms"), "-1000");
  EXPECT_EQ(meta("hlc_last"), std::to_string(kEngineWall - 1000) + "-0");

  const auto counting = [this]() -> QCoro::Task<int> {
    engine->clock().observe(HlcTimestamp{kEngineWall + 10, 0x1ab, kEngineDevice}.toString());
    co_return 7;
  };
  // The batch hands on the result of its body, and the clock that moved inside it is saved by the
  // end.
  EXPECT_EQ(awaitTask(engine->withClockBatch(counting)), 7);
  EXPECT_EQ(meta("hlc_last"), std::to_string(kEngineWall + 10) + "-1ab");
}

TEST_F(SyncEngineTest, TheSinkQueuesEveryReportedRecordAndSignalsTheOutbox) {
  awaitTask(engine->start());
  int signalCount = 0;
  QObject receiver;
  QObject::connect(&engine->outbox(), &OutboxReader::changed, &receiver, [&] { ++signalCount; });
  run([&](SqlSession& s) {
    // An empty list queues nothing and raises no signal. That is why three calls give two signals:
    // one for each call that had records, not one for each record.
    engine->sink().enqueue(s, "page", {});
    engine->sink().enqueue(s, "page", {"p1", "p2"});
    engine->sink().enqueue(s, "block", {"b1"});
  });
  settle();
  EXPECT_EQ(signalCount, 2);
  run([&](SqlSession& s) {
    EXPECT_EQ(engine->store().outboxCount(s), 3);
    auto [batch, unsent] = engine->outbox().next(s);
    EXPECT_EQ(batch, std::nullopt);
    // ASSERT leaves this lambda only, not the test, and protects the indexing below.
    ASSERT_EQ(unsent.size(), 3u);
    // The block comes first although it was queued last, so the order of the entries is not the
    // order of the calls.
    EXPECT_EQ(unsent[0], (OutboxEntry{"block", "b1", std::nullopt}));
    // Only p1 is put into the batch. From then on next() returns that batch and its rows alone,
    // and the two unsent entries wait.
    engine->store().markBatch(s, "B", {unsent[1]});
    auto [inFlight, rows] = engine->outbox().next(s);
    EXPECT_EQ(inFlight, "B");
    EXPECT_EQ(rows, (std::vector<OutboxEntry>{{"page", "p1", "B"}}));
  });
  // After close() a record can still be queued, but the signal count stays at 2.
  engine->outbox().close();
  run([&](SqlSession& s) { engine->outbox().enqueue(s, "view", "v1"); });
  settle();
  EXPECT_EQ(signalCount, 2);
}

// A program killed after a write and before its next save of the clock
// (a job of its own, after the write's): the write's own transaction holds
// the clock that stamped it, so the next start stamps above it even where
// the clock is held back behind the service's time.
TEST_F(SyncEngineTest, AWriteSavesTheClockThatStampedItAlongWithIt) {
  keychain->values[DeviceId::kStorageKey] = kEngineDevice;
  awaitTask(engine->start());
  // One hour behind, so every stamp below comes from a clock with a negative offset.
  engine->clock().adjustToServer(clock.nowMs() - 3600000);
  std::optional<std::string> lastInside;
  std::optional<std::string> offsetInside;
  run([&](SqlSession& s) {
    s.transaction([&](SqlSession& t) {
      // Moves the clock without saving it, so a value found inside the transaction must have been
      // written by the enqueue that follows.
      for (int i = 0; i < 5; ++i) engine->sink().nextStamp();
      engine->sink().enqueue(t, "page", {"p1"});
      // Read through the same transaction, before it commits, which shows that the clock's values
      // are part of it.
      lastInside = engine->store().getMeta(t, "hlc_last");
      offsetInside = engine->store().getMeta(t, "hlc_offset_ms");
    });
  });
  const HlcClock::State state = engine->clock().state();
  char counter[16];
  // The counter is stored as lowercase hex without padding, the same form that %x gives.
  std::snprintf(counter, sizeof counter, "%x", state.counter);
  EXPECT_EQ(lastInside, std::to_string(state.lastWallMs) + "-" + counter);
  EXPECT_EQ(offsetInside, std::to_string(state.offsetMs));
  // Makes sure that the case really ran with the clock held back.
  EXPECT_LT(state.offsetMs, 0);
}

TEST_F(SyncEngineTest, AMissingOrMalformedDeviceIdIsReplacedByANewOne) {
  const struct {
    std::optional<std::string> stored;
    bool kept;
  } cases[] = {{std::nullopt, false}, {"0123456789ABCDEF0123456789ABCDEF", false}, {"abc", false}, {kEngineDevice, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    keychain->values.clear();
    // Without a stored value the keychain stays empty, as on a first start.
    if (c.stored) keychain->values[DeviceId::kStorageKey] = *c.stored;
    const std::string id = awaitTask(DeviceId::load(storage));
    EXPECT_TRUE(DeviceId::isValid(id));
    EXPECT_EQ(id == kEngineDevice, c.kept);
    // A new id is written back, so the next load returns the same one; a kept id is left as it
    // was.
    EXPECT_EQ(keychain->values[DeviceId::kStorageKey], id);
  }
  // Two near misses: 33 digits, and the right length with a letter that is not hex.
  EXPECT_FALSE(DeviceId::isValid(std::string(kEngineDevice) + "0"));
  EXPECT_FALSE(DeviceId::isValid(std::string(kEngineDevice).substr(1) + "g"));
}

}  // namespace
}  // namespace vellumo
