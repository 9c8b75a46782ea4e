// The engine as the program builds it: the stack over a real account
// session signed in to the fake account service, syncing with the fake
// sync service, and signing out through the engine.
#include <gtest/gtest.h>

#include "../account/account_fixture.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/fake_preference_store.h"
#include "support/fake_sync_service.h"
#include "store/sync/device_id.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_stack.h"
#include "store/sync/sync_engine.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Takes one account through sign-in, a first sync cycle and sign-out, with the account fixture's
// fake service answering the session and a second fake answering the stack. The access token links
// the two: sign-in yields it, the test registers it with the sync service, and the first pull must
// carry it.
constexpr const char* kStackDevice = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";

class SyncStackTest : public testing::AccountFixture {
 protected:
  // The runner stops before the database closes, and both finish in the destructor's body, while
  // every member still exists.
  ~SyncStackTest() override {
    awaitTask(stack.runner().stop());
    awaitTask(db->closeQuietly());
  }
  std::optional<std::string> meta(const std::string& key) {
    return awaitTask(db->run([store = &engine.store(), key](SqlSession& s) { return store->getMeta(s, key); }));
  }

  // Declaration order matters: the client needs the service's address, the engine the open
  // database, and the stack borrows nearly all of them, so it comes last and is destroyed first.
  testing::FakeSyncService syncService;
  AccountApiClient syncClient{syncService.baseUrl() + "/", timers};
  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(folder / "db.sqlite");
  SyncEngine engine{*db, clock, storage};
  testing::FakePreferenceStore prefs;
  SyncStack stack{SyncStackInputs{*db, engine, session, syncClient, clock, timers, prefs, folder / "attachments",
                                  folder / "thumbs", [](std::int64_t) { return std::string("copy"); }}};
};

TEST_F(SyncStackTest, TheSessionsUserSyncsWithItsTokenAndSignsOutThroughTheEngine) {
  keychain->values[DeviceId::kStorageKey] = kStackDevice;
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  const std::string token = session.currentSession()->accessToken;
  // Registered before the start, so that the first cycle already meets a token the service knows.
  syncService.addToken(token, "user-a", kStackDevice);
  awaitTask(stack.runner().start());
  // Idle alone does not prove that a cycle has run; the stored last_sync_at does.
  ASSERT_TRUE(testing::spinUntil([&] { return stack.runner().status().state == SyncState::idle &&
                                              !stack.runner().cycleRunning() && meta("last_sync_at"); }));
  EXPECT_EQ(meta("owner_user_id"), "user-a");
  const auto pulls = syncService.requestsTo("GET", "/v1/sync/vellumo/pull");
  ASSERT_FALSE(pulls.empty());
  EXPECT_EQ(pulls.front().header("authorization"), QByteArray::fromStdString("Bearer " + token));

  const SignOutResult result = awaitTask(stack.runner().signOut(false));
  EXPECT_EQ(result.status, SignOutStatus::signedOut);
  EXPECT_TRUE(result.cleared);
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(stack.runner().status().state, SyncState::signedOut);
  EXPECT_FALSE(meta("owner_user_id"));
  // This asks the account fixture's service, not syncService.
  EXPECT_EQ(service.requestsTo("POST", "/v1/auth/logout").size(), 1u);
}

}  // namespace
}  // namespace vellumo
