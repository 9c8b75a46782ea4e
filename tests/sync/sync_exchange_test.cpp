// The service's answers to push, pull and snapshot: a clock ahead of the
// server's, a conflicting batch, a refused record, a batch that failed on
// its way, a cursor too old to pull from, and a snapshot cut short.
#include <gtest/gtest.h>

#include <atomic>

#include "support/recording_log_sink.h"
#include "sync_client.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using Answer = testing::FakeSyncService::Answer;
using testing::awaitTask;
using testing::SyncClient;

constexpr const char* kExchangeDevice = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee01";
constexpr const char* kOtherDevice = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee02";
constexpr const char* kPush = "/v1/sync/vellumo/push";
constexpr const char* kPull = "/v1/sync/vellumo/pull";
constexpr const char* kSnapshot = "/v1/sync/vellumo/snapshot";

// The fixture's time, moving on by `tick` every time it is read.
class TickingClock final : public Clock {
 public:
  explicit TickingClock(const Clock& base) : base_(base) {}
  TimePoint now() const override { return base_.now() + std::chrono::milliseconds(ticks_ += tick.load()); }
  std::atomic<std::int64_t> tick{0};

 private:
  const Clock& base_;
  mutable std::atomic<std::int64_t> ticks_{0};
};

class SyncExchangeTest : public ::testing::Test, protected testing::SyncWorld {
 protected:
  void SetUp() override {
    client.startSignedIn();
    client.waitIdle();
  }
  std::vector<std::string> batchIds() const {
    std::vector<std::string> ids;
    for (const auto& request : service.requestsTo("POST", kPush)) ids.push_back(request.json()["batch_id"]);
    return ids;
  }
  std::size_t count(const std::vector<std::string>& codes, const std::string& prefix) const {
    return static_cast<std::size_t>(
        std::count_if(codes.begin(), codes.end(), [&](const std::string& code) { return code.starts_with(prefix); }));
  }
  std::vector<std::string> syncLog() { return log.entries(); }

  testing::LogCapture log;
  SyncClient client{service, temp / "c", clock, timers, kExchangeDevice, "token"};
};

Answer clockAhead(std::int64_t serverTimeMs) {
  return Answer::json(400, {{"error", "clock"}, {"message", "hlc_in_future"}, {"server_time", serverTimeMs}});
}

TEST_F(SyncExchangeTest, AClockAheadOfTheServersIsAdjustedAndTheBatchRestampedAtMostTwice) {
  const std::int64_t serverTime = clock.nowMs() + 600000;
  client.createPage("Written ahead");
  service.script("POST", kPush, clockAhead(serverTime));
  service.script("POST", kPush, clockAhead(serverTime));
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::idle);
  EXPECT_EQ(client.engine.clock().state().offsetMs, 600000);
  ASSERT_EQ(service.log("vellumo").size(), 1u);
  // Sent again under the same batch id with the new stamp, on the server's time.
  const std::vector<std::string> ids = batchIds();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], ids[2]);
  EXPECT_GE(service.log("vellumo")[0].change["hlc"].get<std::string>(), std::to_string(serverTime));
  EXPECT_EQ(count(syncLog(), "sync/hlc_adjusted {offset_ms: 600000, records: 1}"), 2u);

  // A third answer of the kind in one push fails the cycle.
  client.createPage("Again");
  for (int i = 0; i < 3; ++i) service.script("POST", kPush, clockAhead(serverTime + 600000));
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::error);
  ASSERT_TRUE(client.runner.status().error);
  EXPECT_EQ(client.runner.status().error->message, "hlc_in_future");
  EXPECT_EQ(client.outboxCount(), 1);
}

TEST_F(SyncExchangeTest, AConflictingBatchGoesAgainUnderANewIdAndEndlessConflictsFailTheCycle) {
  client.createPage("One");
  client.createPage("Two");
  service.script("POST", kPush, Answer::error(409, "conflict", "batch_conflict"));
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::idle);
  std::vector<std::string> ids = batchIds();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  const auto pushes = service.requestsTo("POST", kPush);
  EXPECT_EQ(pushes[0].json()["changes"], pushes[1].json()["changes"]);
  EXPECT_EQ(count(syncLog(), "sync/batch_conflict {records: 2}"), 1u);
  // After a conflict the cursor waits for the pull, which skips the
  // records that came back from this computer.
  EXPECT_EQ(client.count("SELECT count(*) FROM pages"), 2);

  client.createPage("Three");
  for (int i = 0; i < SyncRunner::kBatchConflicts + 1; ++i) {
    service.script("POST", kPush, Answer::error(409, "conflict", "batch_conflict"));
  }
  const std::size_t before = batchIds().size();
  client.sync();
  EXPECT_EQ(batchIds().size(), before + SyncRunner::kBatchConflicts + 1);
  EXPECT_EQ(client.runner.status().state, SyncState::error);
  ASSERT_TRUE(client.runner.status().error);
  EXPECT_EQ(client.runner.status().error->status, 409);
  EXPECT_TRUE(client.runner.retryScheduled() == false);
}

TEST_F(SyncExchangeTest, ARefusedRecordLeavesTheOutboxAndTheOthersGoInANewBatch) {
  client.createPage("One");
  client.createPage("Two");
  client.createPage("Three");
  service.script("POST", kPush, Answer::json(413, {{"error", "too_large"}, {"message", "record_too_large"}, {"index", 1}}));
  client.sync();
  EXPECT_EQ(client.outboxCount(), 0);
  ASSERT_EQ(service.log("vellumo").size(), 2u);
  const auto pushes = service.requestsTo("POST", kPush);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_NE(pushes[0].json()["batch_id"], pushes[1].json()["batch_id"]);
  EXPECT_EQ(pushes[1].json()["changes"][0], pushes[0].json()["changes"][0]);
  EXPECT_EQ(pushes[1].json()["changes"][1], pushes[0].json()["changes"][2]);
  // The cycle ends well and says what was refused, until the next one.
  EXPECT_EQ(client.runner.status().state, SyncState::idle);
  ASSERT_TRUE(client.runner.status().error);
  EXPECT_EQ(client.runner.status().error->kind, "record_rejected");
  EXPECT_EQ(client.runner.status().error->message, "record_too_large");
  EXPECT_EQ(count(syncLog(), "sync/record_rejected {entity: page, message: record_too_large}"), 1u);
  client.sync();
  EXPECT_FALSE(client.runner.status().error);
}

TEST_F(SyncExchangeTest, ABatchThatFailedOnItsWayGoesAgainWholeWithItsId) {
  client.createPage("One");
  service.script("POST", kPush, Answer::error(502, "gateway", "bad_gateway"));
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::error);
  client.createPage("Queued meanwhile");
  client.sync();
  const auto pushes = service.requestsTo("POST", kPush);
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[1].json()["batch_id"], pushes[0].json()["batch_id"]);
  EXPECT_EQ(pushes[1].json()["changes"], pushes[0].json()["changes"]);
  EXPECT_EQ(pushes[2].json()["changes"].size(), 1u);
  EXPECT_NE(pushes[2].json()["batch_id"], pushes[0].json()["batch_id"]);
  // The only records since the cursor were ours: it moved without a pull.
  EXPECT_EQ(client.runner.cursor(), 2);
  EXPECT_EQ(client.meta("cursor"), "2");
  EXPECT_EQ(client.outboxCount(), 0);
}

TEST_F(SyncExchangeTest, ACursorTooOldLeadsToOneSnapshotThenAPullFromItsCursor) {
  // Stopped while the other computer writes: it comes back to a cursor the
  // service no longer serves.
  awaitTask(client.runner.stop());
  SyncClient other{service, temp / "o", clock, timers, kOtherDevice, "other-token"};
  other.startSignedIn();
  other.waitIdle();
  for (int i = 0; i < 3; ++i) other.createPage("Elsewhere " + std::to_string(i));
  other.sync();
  // Scripted answers go to whoever asks first: the other one stays quiet.
  awaitTask(other.runner.stop());
  ASSERT_EQ(service.currentSeq("vellumo"), 3);
  service.setPullHorizon("vellumo", 2);
  client.setMeta("cursor", "1");
  client.startSignedIn();
  client.waitIdle();
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::idle);
  EXPECT_EQ(client.count("SELECT count(*) FROM pages"), 3);
  EXPECT_EQ(service.requestsTo("GET", kSnapshot).size(), 1u);
  const auto pulls = service.requestsTo("GET", kPull);
  ASSERT_GE(pulls.size(), 2u);
  EXPECT_EQ(pulls[pulls.size() - 1].query.queryItemValue("since"), "3");
  EXPECT_EQ(count(syncLog(), "sync/resync_required {since: 1}"), 1u);
  EXPECT_EQ(count(syncLog(), "sync/snapshot {cursor: 3, removed: 0}"), 1u);

  // A second 410 in the same pull is an error, not a second snapshot.
  service.script("GET", kPull, Answer::error(410, "gone", "cursor_too_old"));
  service.script("GET", kPull, Answer::error(410, "gone", "cursor_too_old"));
  client.sync();
  EXPECT_EQ(service.requestsTo("GET", kSnapshot).size(), 2u);
  EXPECT_EQ(client.runner.status().state, SyncState::error);
  EXPECT_EQ(client.runner.status().error->status, 410);
}

TEST_F(SyncExchangeTest, OnlyAWholeSnapshotRemovesWhatTheServerNoLongerHas) {
  const std::string kept = client.createPage("On the server");
  client.sync();
  // Here but never sent (the outbox emptied as by a restore), and here with
  // an edit not sent yet.
  const std::string stray = client.createPage("Only here");
  const std::string unsent = client.createPage("Not sent yet");
  client.run([store = &client.engine.store(), stray](SqlSession& s) { store->removeFromOutbox(s, "page", stray); });
  service.script("POST", kPush, Answer::error(503, "busy", "busy"));
  client.setMeta("snapshot_pending", "1");
  client.sync();
  ASSERT_EQ(client.runner.status().state, SyncState::error);

  // A page that says more follow but gives no way on.
  service.script("GET", kSnapshot,
                 Answer::json(200, {{"state", nlohmann::json::array()},
                                    {"next_after", nullptr},
                                    {"has_more", true},
                                    {"cursor", 99},
                                    {"max_schema_version", 1}}));
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::error);
  EXPECT_EQ(client.runner.status().error->kind, "internal");
  EXPECT_EQ(client.count("SELECT count(*) FROM pages"), 3);
  EXPECT_EQ(client.meta("snapshot_pending"), "1");
  EXPECT_NE(client.meta("cursor"), "99");

  // The whole snapshot: the stray page goes with a tombstone, the unsent one stays.
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::idle);
  EXPECT_EQ(client.count("SELECT count(*) FROM pages WHERE uid = '" + kept + "'"), 1);
  EXPECT_EQ(client.count("SELECT count(*) FROM pages WHERE uid = '" + unsent + "'"), 1);
  EXPECT_EQ(client.count("SELECT count(*) FROM pages WHERE uid = '" + stray + "'"), 0);
  EXPECT_EQ(client.count("SELECT count(*) FROM sync_tombstones WHERE uid = '" + stray + "'"), 1);
  EXPECT_FALSE(client.meta("snapshot_pending"));
}

// A snapshot into a computer with many records, on a clock that spends a
// job's time after a few records: its pages and its removal run in many
// short jobs, and across their ends every stray record goes and every
// record of the server stays.
TEST_F(SyncExchangeTest, ASnapshotsRemovalWalksEveryLocalRecordAcrossItsJobs) {
  TickingClock ticking(clock);
  SyncClient walker(service, temp / "walker", ticking, timers, "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee55", "token-walker");
  const auto createPages = [&](const std::string& title, int many) {
    return walker.run([pages = &walker.pages, title, many](SqlSession& s) {
      std::vector<std::string> uids;
      s.transaction([&](SqlSession& t) {
        for (int i = 0; i < many; ++i) uids.push_back(pages->create(t, NewPage{.title = title + std::to_string(i)}).uid);
      });
      return uids;
    });
  };
  const std::vector<std::string> onServer = createPages("On the server ", 1200);
  walker.startSignedIn();
  walker.waitIdle();
  ASSERT_EQ(walker.outboxCount(), 0);
  // Here but never sent (the outbox emptied as by a restore), between the
  // server's pages in uid order.
  const std::vector<std::string> stray = createPages("Only here ", 700);
  walker.run([store = &walker.engine.store(), stray](SqlSession& s) {
    for (const std::string& uid : stray) store->removeFromOutbox(s, "page", uid);
  });
  walker.setMeta("snapshot_pending", "1");

  ticking.tick = RemoteApplier::kJobBudgetMs / 7;
  walker.sync();
  ticking.tick = 0;
  ASSERT_EQ(walker.runner.status().state, SyncState::idle);
  EXPECT_FALSE(walker.meta("snapshot_pending"));
  EXPECT_EQ(count(syncLog(), "sync/snapshot {cursor: " + std::to_string(service.currentSeq("vellumo")) + ", removed: 700}"), 1u);
  EXPECT_EQ(walker.count("SELECT count(*) FROM pages"), 1200);
  EXPECT_EQ(walker.count("SELECT count(*) FROM sync_tombstones WHERE entity = 'page'"), 700);
  const std::string someStray = stray[stray.size() / 2];
  const std::string someKept = onServer[onServer.size() / 2];
  EXPECT_EQ(walker.count("SELECT count(*) FROM pages WHERE uid = '" + someKept + "'"), 1);
  EXPECT_EQ(walker.count("SELECT count(*) FROM sync_tombstones WHERE uid = '" + someStray + "'"), 1);
}

}  // namespace
}  // namespace vellumo
