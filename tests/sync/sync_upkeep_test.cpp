// The upkeep around sync on real database files: a burst of remote changes
// is settled once, half a second after its last batch, and the parent
// cycles that two computers' merged moves leave behind are broken on both,
// pushed and agreed on.
#include <gtest/gtest.h>

#include <algorithm>

#include "attachments/attachment_availability.h"
#include "startup/account_sync_controller.h"
#include "store/pages/page_tree.h"
#include "support/recording_log_sink.h"
#include "support/settle_events.h"
#include "sync_client.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::spinUntil;
using testing::SyncClient;

constexpr const char* kFirstDevice = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa51";
constexpr const char* kSecondDevice = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb52";

class SyncUpkeepTest : public ::testing::Test, protected testing::SyncWorld {
 protected:
  static std::vector<std::string> breakers(SyncClient& computer) {
    return computer.run([](SqlSession& s) { return PageTree::cycleBreakers(s); });
  }
  static std::optional<std::string> parentOf(SyncClient& computer, const std::string& uid) {
    return computer.run([uid](SqlSession& s) {
      return s.select("SELECT parent_uid FROM pages WHERE uid = ?", {uid}).at(0).optionalText("parent_uid");
    });
  }
  // The records of `uid` the service holds from `device`.
  std::size_t pushedBy(const std::string& device, const std::string& uid) {
    const auto& log = service.log("vellumo");
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& stored) {
      return stored.deviceId == device && stored.change.value("uid", "") == uid;
    }));
  }
  static std::size_t entriesOf(testing::LogCapture& logs, const std::string& entry) {
    const auto entries = logs.entries();
    return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), entry));
  }
};

TEST_F(SyncUpkeepTest, ABurstOfRemoteChangesIsSettledOnceHalfASecondAfterItsLastBatch) {
  testing::LogCapture logs;
  SyncClient computer(service, temp / "one", clock, timers, kFirstDevice, "token-1");
  const std::string top = computer.createPage("Top");
  const std::string a = computer.createPage("Alder");
  const std::string b = computer.createPage("Birch");
  // Each page under the other, as two merged moves leave them.
  computer.run([a, b](SqlSession& s) {
    s.execute("UPDATE pages SET parent_uid = ? WHERE uid = ?", {b, a});
    s.execute("UPDATE pages SET parent_uid = ? WHERE uid = ?", {a, b});
    s.execute("DELETE FROM sync_outbox");
  });
  const std::string breaker = std::min(a, b);
  AttachmentArrivals revision;
  AccountSyncController upkeep(AccountSyncController::Parts{*computer.db, computer.engine.store(), computer.local,
                                                            computer.pages, clock, timers, &revision});
  int settled = 0;
  Subscription watching = upkeep.listenRemoteChanges([&] { ++settled; });

  // Ten batches 100 ms apart: each starts the wait again.
  for (int i = 0; i < 10; ++i) {
    upkeep.onDataChanged();
    timers.advance(100ms);
  }
  timers.advance(399ms);
  testing::settleEvents();
  EXPECT_EQ(settled, 0);
  EXPECT_EQ(breakers(computer), std::vector<std::string>{breaker});

  timers.advance(1ms);
  ASSERT_TRUE(spinUntil([&] { return settled == 1; }));
  EXPECT_TRUE(breakers(computer).empty());
  EXPECT_EQ(parentOf(computer, breaker), std::nullopt);
  // After the last top-level page, stamped and queued for pushing.
  EXPECT_EQ(computer.count("SELECT count(*) FROM pages WHERE parent_uid IS NULL AND sort_key > (SELECT sort_key FROM "
                           "pages WHERE uid = '" + breaker + "')"),
            0);
  EXPECT_EQ(computer.count("SELECT count(*) FROM pages WHERE parent_uid IS NULL"), 2) << top;
  EXPECT_EQ(computer.count("SELECT count(*) FROM sync_outbox WHERE entity = 'page' AND uid = '" + breaker + "'"), 1);
  EXPECT_EQ(computer.outboxCount(), 1);
  EXPECT_EQ(entriesOf(logs, "sync/page_cycle_repaired"), 1u);
  EXPECT_EQ(revision.state().count, 1);

  // Nothing more without another batch.
  timers.advance(5s);
  testing::settleEvents();
  EXPECT_EQ(settled, 1);

  // A batch whose views the after-sync step reloaded already: the watchers
  // hear of it, the revision is not raised a second time.
  upkeep.onDataChanged();
  revision.raise();
  timers.advance(AccountSyncController::kQuietDelay);
  ASSERT_TRUE(spinUntil([&] { return settled == 2; }));
  EXPECT_EQ(revision.state().count, 2);
  EXPECT_EQ(entriesOf(logs, "sync/page_cycle_repaired"), 1u);
  awaitTask(upkeep.stop());
}

TEST_F(SyncUpkeepTest, MovesThatMergeIntoACycleAreRepairedOnBothComputersAndAgreedOn) {
  testing::LogCapture logs;
  SyncClient first(service, temp / "first", clock, timers, kFirstDevice, "token-1");
  SyncClient second(service, temp / "second", clock, timers, kSecondDevice, "token-2");
  const std::string a = first.createPage("Alder");
  const std::string b = first.createPage("Birch");
  first.startSignedIn();
  first.waitIdle();
  second.startSignedIn();
  second.waitIdle();
  ASSERT_EQ(second.count("SELECT count(*) FROM pages"), 2);

  // Each computer moves one page under the other.
  first.changePage(a, [b](SqlSession&, Page& page) { page.parentUid = b; });
  second.changePage(b, [a](SqlSession&, Page& page) { page.parentUid = a; });
  first.sync();
  second.sync();
  first.sync();
  const std::string breaker = std::min(a, b);
  const std::string other = std::max(a, b);
  ASSERT_EQ(breakers(first), std::vector<std::string>{breaker});
  ASSERT_EQ(breakers(second), std::vector<std::string>{breaker});
  const std::size_t firstBefore = pushedBy(kFirstDevice, breaker);
  const std::size_t secondBefore = pushedBy(kSecondDevice, breaker);

  // Half a second after the pulls both repair; one more cycle each carries
  // the repairs across, and the changes they bring settle with nothing left
  // to repair.
  timers.advance(AccountSyncController::kQuietDelay);
  ASSERT_TRUE(spinUntil([&] { return breakers(first).empty() && breakers(second).empty(); }));
  first.sync();
  second.sync();
  first.sync();
  timers.advance(AccountSyncController::kQuietDelay);
  testing::settleEvents();
  first.waitIdle();
  second.waitIdle();
  first.sync();
  second.sync();

  EXPECT_EQ(first.contents(), second.contents());
  for (SyncClient* computer : {&first, &second}) {
    EXPECT_TRUE(breakers(*computer).empty());
    EXPECT_EQ(parentOf(*computer, breaker), std::nullopt);
    EXPECT_EQ(parentOf(*computer, other), breaker);
  }
  EXPECT_EQ(pushedBy(kFirstDevice, breaker), firstBefore + 1);
  EXPECT_EQ(pushedBy(kSecondDevice, breaker), secondBefore + 1);
  EXPECT_EQ(entriesOf(logs, "sync/page_cycle_repaired"), 2u);
}

}  // namespace
}  // namespace vellumo
