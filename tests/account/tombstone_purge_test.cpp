#include <gtest/gtest.h>

#include "account/tombstone_purge.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

constexpr std::int64_t kNow = 1768478400000;

class TombstonePurgeTest : public ::testing::Test {
 protected:
  void TearDown() override { awaitTask(db->closeQuietly()); }
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  std::vector<std::string> purgeable(const std::vector<Tombstone>& tombstones) {
    return run([&](SqlSession& s) { return TombstonePurge::purgeable(s, store, "page", tombstones, kNow); });
  }

  testing::TempFolder temp;
  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(temp / "db.sqlite");
  SyncStore store;
};

TEST_F(TombstonePurgeTest, OwnedDataKeepsYoungAndUnsentMarkers) {
  run([&](SqlSession& s) {
    store.setMeta(s, "owner_user_id", "user-a");
    store.enqueue(s, "page", "unsent", kNow);
  });
  const std::int64_t cutoff = kNow - TombstonePurge::kPurgeAgeMs;
  EXPECT_EQ(purgeable({{"exactly", cutoff}, {"older", cutoff - 1}, {"unsent", cutoff - 100}, {"young", kNow}}),
            std::vector<std::string>{"older"});
  EXPECT_TRUE(purgeable({}).empty());
  // The older key of the owner counts the same.
  run([&](SqlSession& s) {
    store.setMeta(s, "owner_user_id", std::nullopt);
    store.setMeta(s, "user_id", "user-a");
  });
  EXPECT_EQ(purgeable({{"unsent", 0}}), std::vector<std::string>{});
}

TEST_F(TombstonePurgeTest, DataWithoutAnOwnerLosesEveryMarkerAndItsOutboxRow) {
  run([&](SqlSession& s) {
    store.enqueue(s, "page", "b", kNow);
    store.enqueue(s, "block", "b", kNow);
  });
  EXPECT_EQ(purgeable({{"b", kNow}, {"a", kNow}}), (std::vector<std::string>{"b", "a"}));
  run([&](SqlSession& s) {
    EXPECT_TRUE(store.outboxUids(s, "page").empty());
    EXPECT_EQ(store.outboxUids(s, "block"), std::set<std::string>{"b"});
  });
}

}  // namespace
}  // namespace vellumo
