/*
 * Checks that a clear of local data which was left unfinished is completed without anyone asking
 * for it. The mark in the sync metadata is what says a clear is pending; the watch looks at it
 * when it is built and again when the session changes, and runs the clear, which removes the mark
 * at its end.
 */
#include <gtest/gtest.h>

#include "account/pending_clear_watch.h"
#include "account_fixture.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/fake_preference_store.h"
#include "store/sync/local_data_reset.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class PendingClearWatchTest : public testing::AccountFixture {
 protected:
  // Session work is waited out before the database closes, so nothing it started meets a closed
  // one.
  ~PendingClearWatchTest() override {
    awaitTask(session.settled());
    awaitTask(db->closeQuietly());
  }
  // Leaves a preference beside the mark, so an emptied store shows that the data was really reset
  // and the mark not just dropped.
  void markPending() {
    awaitTask(db->transaction([s = &syncStore](SqlSession& sql) {
      s->setMeta(sql, LocalDataClear::kPendingKey, "1");
    }));
    preferences.values["recent_searches"] = "[]";
  }
  bool pending() {
    return awaitTask(db->run([s = &syncStore](SqlSession& sql) {
      return s->getMeta(sql, LocalDataClear::kPendingKey).has_value();
    }));
  }

  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(folder / "db.sqlite");
  SyncStore syncStore;
  testing::FakePreferenceStore preferences;
  LocalDataReset reset{*db, preferences, folder / "attachments", folder / "thumbs"};
  LocalDataClear clear{*db, syncStore, reset};
};

TEST_F(PendingClearWatchTest, AnInterruptedClearIsFinishedAtStartAndAtEverySessionChange) {
  markPending();
  PendingClearWatch watch(session, clear);
  // The watch offers nothing to await, so the test polls the mark.
  ASSERT_TRUE(testing::spinUntil([&] { return !pending(); }));
  EXPECT_TRUE(preferences.values.empty());

  // Signed in, then out: each change finishes what is pending.
  markPending();
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  ASSERT_TRUE(testing::spinUntil([&] { return !pending(); }));
  markPending();
  awaitTask(session.signOutRemote());
  ASSERT_TRUE(testing::spinUntil([&] { return !pending(); }));
  EXPECT_TRUE(preferences.values.empty());
}

}  // namespace
}  // namespace vellumo
