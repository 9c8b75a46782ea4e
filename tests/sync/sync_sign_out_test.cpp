// Sign-out, the account switch and the clearing of this computer's data:
// nothing unsent goes without an explicit discard (attachment files never
// uploaded included), and an interrupted clearing is finished first.
#include <gtest/gtest.h>

#include "store/engine/sql_value.h"
#include "support/recording_log_sink.h"
#include "sync_client.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::SyncClient;

// Both clients of the fixture carry this device id; the sign-out test reads it back as hlc_device
// to show that a clearing keeps the computer's identity.
constexpr const char* kSignOutDevice = "dddddddddddddddddddddddddddddd01";

// The online client is a plain member and talks to the fake service. The offline one is built on
// first use, so tests that don't ask for it never create its folder or database.
class SyncSignOutTest : public ::testing::Test, protected testing::SyncWorld {
 protected:
  // Nothing listens on port 1: every request fails as offline.
  SyncClient& offline() {
    if (!offline_) {
      offline_ = std::make_unique<SyncClient>(service, temp / "offline", clock, timers, kSignOutDevice, "token",
                                              "user-1", "http://127.0.0.1:1");
    }
    return *offline_;
  }
  // The match is on the whole entry, name and fields together, so a wrong count such as {unsent:
  // 4} fails just like a missing entry.
  bool logged(const std::string& entry) {
    const auto entries = log.entries();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  }
  // Writes the row straight into the table with blob_id NULL, the mark of a file not yet uploaded.
  // The sign-out test expects it to add one to the unsent count beside the queued pages.
  void unsentAttachment(SyncClient& client) {
    client.run([](SqlSession& s) {
      s.execute("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc, "
                "blob_id) VALUES ('a1', 'page', 'aa', 'png', 'a.png', 'image/png', 3, 1, 'h', NULL)");
    });
  }

  // Declared before the clients, so it is constructed before them and destroyed after them:
  // members go in reverse order, and the capture outlives both runners.
  testing::LogCapture log;
  SyncClient online{service, temp / "online", clock, timers, kSignOutDevice, "token-online"};
  std::unique_ptr<SyncClient> offline_;
};

TEST_F(SyncSignOutTest, SignedOutThereIsNothingToDo) {
  // Started with no account set, so signOut returns notSignedIn and the count of remote sign-outs
  // stays at zero.
  awaitTask(online.runner.start());
  const SignOutResult result = awaitTask(online.runner.signOut(false));
  EXPECT_EQ(result.status, SignOutStatus::notSignedIn);
  EXPECT_EQ(result.unsent, 0);
  EXPECT_EQ(online.account.remoteSignOuts, 0);
}

TEST_F(SyncSignOutTest, UnsentChangesBlockSignOutUntilTheUserDiscardsThem) {
  SyncClient& client = offline();
  client.startSignedIn();
  client.waitIdle();
  for (int i = 0; i < 4; ++i) client.createPage("Offline " + std::to_string(i));
  unsentAttachment(client);
  // Taken before the sign-out and compared afterwards: an equal count shows that the blocked
  // attempt did not reach the fake service, since this client's address is port 1.
  const int requests = static_cast<int>(service.requests.size());

  const SignOutResult blocked = awaitTask(client.runner.signOut(false));
  EXPECT_EQ(blocked.status, SignOutStatus::unsentChanges);
  // Four pages (the first sync queued them) and the file never uploaded.
  EXPECT_EQ(blocked.unsent, 5);
  EXPECT_TRUE(blocked.offline);
  EXPECT_FALSE(blocked.cleared);
  EXPECT_TRUE(logged("sync/sign_out_blocked {unsent: 5, offline: true}"));
  EXPECT_EQ(client.account.remoteSignOuts, 0);
  EXPECT_EQ(client.count("SELECT count(*) FROM pages"), 4);
  EXPECT_EQ(static_cast<int>(service.requests.size()), requests);

  // The argument is the explicit discard. The result still reports the 5 unsent changes, now as
  // the number given up, and this time the remote sign-out happens once.
  const SignOutResult discarded = awaitTask(client.runner.signOut(true));
  EXPECT_EQ(discarded.status, SignOutStatus::signedOut);
  EXPECT_EQ(discarded.unsent, 5);
  EXPECT_TRUE(discarded.cleared);
  EXPECT_EQ(client.account.remoteSignOuts, 1);
  EXPECT_EQ(client.runner.status().state, SyncState::signedOut);
  for (const char* table : {"pages", "attachments", "sync_outbox", "sync_parked"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(client.count(std::string("SELECT count(*) FROM ") + table), 0);
  }
  // What a clearing keeps and what it leaves for the next owner.
  EXPECT_TRUE(client.meta("hlc_last"));
  EXPECT_EQ(client.meta("hlc_device"), kSignOutDevice);
  for (const char* gone : {"cursor", "last_sync_at", "first_sync_done", "owner_user_id", "clear_pending"}) {
    EXPECT_FALSE(client.meta(gone)) << gone;
  }
  for (const char* set : {"snapshot_pending", "settings_adopt", "settings_left_by_owner"}) {
    EXPECT_EQ(client.meta(set), "1") << set;
  }
  EXPECT_TRUE(logged("sync/local_data_cleared {}"));
}

TEST_F(SyncSignOutTest, ChangesThatGoOutDuringSignOutNeedNoQuestion) {
  online.startSignedIn();
  online.waitIdle();
  // Created once the runner is idle, so the page is still unsent when signOut(false) begins. The
  // single entry in the service's log shows that sign-out sent it before clearing the local pages.
  online.createPage("Sent on the way out");
  const SignOutResult result = awaitTask(online.runner.signOut(false));
  EXPECT_EQ(result.status, SignOutStatus::signedOut);
  EXPECT_EQ(result.unsent, 0);
  EXPECT_TRUE(result.cleared);
  EXPECT_EQ(service.log("vellumo").size(), 1u);
  EXPECT_EQ(online.count("SELECT count(*) FROM pages"), 0);
}

TEST_F(SyncSignOutTest, AFailingServiceSignOutKeepsTheDataAndSyncGoesOn) {
  online.startSignedIn();
  online.waitIdle();
  online.createPage("Stays");
  online.sync();
  // Makes the account's sign-out fail; the failure comes out of awaitTask as a std::runtime_error.
  online.account.signOutFailure = "keychain locked";
  EXPECT_THROW(awaitTask(online.runner.signOut(false)), std::runtime_error);
  // A clear_pending left behind here would make a later start wipe the page, as the half-way
  // clearing test shows, so its absence matters as much as the page count.
  EXPECT_FALSE(online.meta("clear_pending"));
  EXPECT_EQ(online.count("SELECT count(*) FROM pages"), 1);
  EXPECT_FALSE(online.runner.isBlocked());
}

TEST_F(SyncSignOutTest, AnotherAccountWaitsForTheAnswerAboutTheFirstOnesUnsentChanges) {
  SyncClient& client = offline();
  client.startSignedIn("user-1");
  client.waitIdle();
  for (int i = 0; i < 3; ++i) client.createPage("Of user one " + std::to_string(i));
  // The sync cannot reach a service, so the three pages stay in the outbox. The unsent and
  // discarded counts below all rest on this 3.
  client.sync();
  ASSERT_EQ(client.outboxCount(), 3);

  client.account.set("user-2");
  const std::optional<PendingAccountSwitch> pending = awaitTask(client.runner.pendingAccountSwitch());
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->unsent, 3);
  EXPECT_EQ(client.runner.status().state, SyncState::accountSwitchPending);
  EXPECT_EQ(client.runner.status().pending, 3);
  EXPECT_TRUE(client.runner.isBlocked());
  EXPECT_TRUE(logged("sync/account_switch_pending {unsent: 3}"));

  // Cancelled: the new account is signed out, the first one's data stays.
  awaitTask(client.runner.cancelAccountSwitch());
  EXPECT_EQ(client.account.remoteSignOuts, 1);
  EXPECT_FALSE(client.account.currentUserId());
  EXPECT_EQ(client.outboxCount(), 3);
  EXPECT_EQ(client.meta("owner_user_id"), "user-1");

  // Again, confirmed: the first account's data goes, the second owns it.
  client.account.set("user-2");
  // The switch is asked about again after the cancel, because the second account has just been set
  // anew; confirming then discards the same three changes.
  ASSERT_TRUE(awaitTask(client.runner.pendingAccountSwitch()));
  awaitTask(client.runner.confirmAccountSwitch());
  client.waitIdle();
  EXPECT_FALSE(awaitTask(client.runner.pendingAccountSwitch()));
  EXPECT_EQ(client.meta("owner_user_id"), "user-2");
  EXPECT_EQ(client.count("SELECT count(*) FROM pages"), 0);
  EXPECT_TRUE(logged("sync/account_switch {discarded: 3}"));
}

TEST_F(SyncSignOutTest, AClearingThatStoppedHalfWayIsFinishedBeforeAnythingSyncs) {
  online.createPage("Left by the previous owner");
  // These two keys, set before the start, imitate a clearing cut short: user-0's page is still
  // there while clear_pending is 1. The start must finish the clearing before user-1 takes
  // ownership, or the page would be pushed to the wrong account.
  online.setMeta("owner_user_id", "user-0");
  online.setMeta("clear_pending", "1");
  online.startSignedIn("user-1");
  online.waitIdle();
  EXPECT_TRUE(logged("sync/clear_resumed {}"));
  EXPECT_EQ(online.count("SELECT count(*) FROM pages"), 0);
  EXPECT_FALSE(online.meta("clear_pending"));
  EXPECT_EQ(online.meta("owner_user_id"), "user-1");
  // Nothing of the previous owner reached the account.
  EXPECT_TRUE(service.log("vellumo").empty());
  EXPECT_EQ(online.runner.status().state, SyncState::idle);
}

TEST_F(SyncSignOutTest, AnOlderOwnerKeyIsMovedWhenFirstRead) {
  // Only the older key is set, and before the start. If it were not read as the owner, the page
  // could not be told to belong to user-1; afterwards the value sits under owner_user_id and the
  // old key is gone.
  online.setMeta("user_id", "user-1");
  online.createPage("Mine");
  online.startSignedIn("user-1");
  online.waitIdle();
  EXPECT_EQ(online.meta("owner_user_id"), "user-1");
  EXPECT_FALSE(online.meta("user_id"));
  // The same owner: nothing cleared, the data stays.
  EXPECT_EQ(online.count("SELECT count(*) FROM pages"), 1);
}

}  // namespace
}  // namespace vellumo
