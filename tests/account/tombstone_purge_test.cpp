/*
 * Checks which deletion markers, called tombstones, may be dropped from the local database. When
 * the data has an owner, a marker goes only if it is older than the age limit and not waiting in
 * the outbox; without an owner every marker goes, along with its outbox row. The first fixture
 * asks for the purgeable uids of one entity at a fixed time. The second runs the whole purge over
 * real tables, then compares what is left, counts the delete statements, and makes one entity
 * fail.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <string_view>

#include "account/tombstone_purge.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"
#include "store/sync/sync_store.h"
#include "store/write/sync_local_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

constexpr std::int64_t kNow = 1768478400000;

class TombstonePurgeTest : public ::testing::Test {
 protected:
  // Closes the database while the folder holding its file still exists.
  void TearDown() override { awaitTask(db->closeQuietly()); }
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  // Always asks about the entity "page" at the time kNow, so outbox rows meant to matter must be
  // queued for "page".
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
  // The age limit is strict: a marker exactly at the cutoff stays and one a millisecond older
  // goes. "unsent" is older still, and only its outbox row keeps it.
  EXPECT_EQ(purgeable({{"exactly", cutoff}, {"older", cutoff - 1}, {"unsent", cutoff - 100}, {"young", kNow}}),
            std::vector<std::string>{"older"});
  EXPECT_TRUE(purgeable({}).empty());
  // The older key of the owner counts the same.
  run([&](SqlSession& s) {
    store.setMeta(s, "owner_user_id", std::nullopt);
    store.setMeta(s, "user_id", "user-a");
  });
  // With the owner under `user_id` alone, the queued marker must still be kept even at time 0.
  // Were the owner missed, the uid would be returned.
  EXPECT_EQ(purgeable({{"unsent", 0}}), std::vector<std::string>{});
}

TEST_F(TombstonePurgeTest, DataWithoutAnOwnerLosesEveryMarkerAndItsOutboxRow) {
  run([&](SqlSession& s) {
    store.enqueue(s, "page", "b", kNow);
    store.enqueue(s, "block", "b", kNow);
  });
  // Without an owner age does not matter, so markers made at kNow go too. The result keeps the
  // order of the input.
  EXPECT_EQ(purgeable({{"b", kNow}, {"a", kNow}}), (std::vector<std::string>{"b", "a"}));
  run([&](SqlSession& s) {
    // Both outbox rows have the uid "b", and only the one for the purged entity goes: rows are
    // matched by entity and uid together.
    EXPECT_TRUE(store.outboxUids(s, "page").empty());
    EXPECT_EQ(store.outboxUids(s, "block"), std::set<std::string>{"b"});
  });
}

constexpr std::int64_t kDayMs = 86'400'000;

// The purge as sync runs it, over every entity of a real database file.
class TombstonePurgeRunTest : public TombstonePurgeTest {
 protected:
  void SetUp() override {
    run([&](SqlSession& s) { store.ensureReady(s); });
  }
  // The age counts back from kNow, which is also where the fixture's clock stands. The hlc is a
  // plain 'h' because the purge here is decided by deleted_at.
  void tombstone(const std::string& entity, const std::string& uid, std::int64_t ageDays) {
    run([entity, uid, at = kNow - ageDays * kDayMs](SqlSession& s) {
      s.execute("INSERT INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES (?, ?, 'h', ?)", {entity, uid, at});
    });
  }
  void queue(const std::string& entity, const std::string& uid) {
    run([&](SqlSession& s) { store.enqueue(s, entity, uid, kNow); });
  }
  void own() {
    run([&](SqlSession& s) { store.setMeta(s, "owner_user_id", "user-a"); });
  }
  void purge() { awaitTask(TombstonePurge::run(local, store, clock)); }
  // "entity:uid" of every tombstone left, and of every outbox row.
  std::vector<std::string> left(const char* table) {
    return run([table](SqlSession& s) {
      std::vector<std::string> out;
      // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
      // literals. SQLite sorts the key by bytes, as std::sort does with the expected lists.
      for (const SqlRow& row : s.select(std::string("SELECT entity || ':' || uid AS k FROM ") + table + " ORDER BY k")) {
        out.push_back(row.text("k"));
      }
      return out;
    });
  }

  testing::ManualClock clock{testing::ManualClock::TimePoint(std::chrono::milliseconds(kNow))};
  SyncLocalStore local{*db, clock};
};

TEST_F(TombstonePurgeRunTest, EachEntityKeepsWhatOtherDevicesMayStillNeedToHear) {
  struct Case {
    const char* entity;
    const char* uid;
    std::int64_t ageDays;
    bool queued;
    bool keptWhenOwned;
  };
  // Ages of 89 and 91 days lie on either side of the limit. Rows with `queued` set are old enough
  // to go and stay only because they are unsent.
  const Case cases[] = {
      {"page", "young", 89, false, true},       {"page", "old", 91, false, false},
      {"page", "unsent", 91, true, true},       {"block", "old", 91, false, false},
      {"property", "young", 1, false, true},    {"property_value", "old", 120, false, false},
      {"relation_link", "unsent", 200, true, true}, {"view", "old", 91, false, false},
      {"attachment", "old", 91, false, false},  {"attachment", "young", 0, false, true},
  };
  for (const bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "owned by an account" : "never owned");
    // Both rounds use one database. Clearing sync_meta matters most: the owned round comes first,
    // and its owner would otherwise still be there in the second.
    run([](SqlSession& s) {
      s.execute("DELETE FROM sync_tombstones");
      s.execute("DELETE FROM sync_outbox");
      s.execute("DELETE FROM sync_meta");
    });
    for (const Case& c : cases) {
      tombstone(c.entity, c.uid, c.ageDays);
      if (c.queued) queue(c.entity, c.uid);
    }
    // A queued record that is no tombstone is not the purge's.
    queue("page", "live");
    if (owned) own();

    purge();

    std::vector<std::string> kept;
    std::vector<std::string> outbox{"page:live"};
    for (const Case& c : cases) {
      // Without an owner `kept` stays empty and the outbox is left with "page:live" alone.
      if (owned && c.keptWhenOwned) kept.push_back(std::string(c.entity) + ":" + c.uid);
      if (owned && c.queued) outbox.push_back(std::string(c.entity) + ":" + c.uid);
    }
    std::sort(kept.begin(), kept.end());
    std::sort(outbox.begin(), outbox.end());
    EXPECT_EQ(left("sync_tombstones"), kept);
    EXPECT_EQ(left("sync_outbox"), outbox);
  }
}

// Statements that delete tombstones, counted on the worker's connection.
struct TombstoneDeletes {
  // Counted on the database's worker and read by the test, hence atomic.
  std::atomic<int> statements{0};
  // Has the signature sqlite3_trace_v2 asks for. With SQLITE_TRACE_STMT the third argument is the
  // statement about to run, and the second is the pointer given at registration.
  static int onStatement(unsigned, void* self, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql != nullptr && std::string_view(sql).starts_with("DELETE FROM sync_tombstones")) {
      ++static_cast<TombstoneDeletes*>(self)->statements;
    }
    return 0;
  }
};

TEST_F(TombstonePurgeRunTest, ManyTombstonesOfOneEntityGoFiveHundredAStatement) {
  own();
  run([](SqlSession& s) {
    s.transaction([](SqlSession& t) {
      // Counting from 10000 gives every uid five digits, so text order equals number order. In
      // slices of 500 the ends fall at b10499, b10999 and b11199, where the young markers below
      // are placed.
      for (int i = 0; i < 1200; ++i) {
        t.execute("INSERT INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES ('block', ?, 'h', ?)",
                  {"b" + std::to_string(10000 + i), kNow - 91 * kDayMs});
      }
    });
  });
  // Young ones between the old, on either side of each slice's end.
  for (const char* uid : {"b10499z", "b10500z", "b10999z", "b11199z"}) tombstone("block", uid, 10);
  TombstoneDeletes counted;
  run([&counted](SqlSession& s) {
    // Registered through `run`, so it lands on the connection the purge uses.
    sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_STMT, &TombstoneDeletes::onStatement, &counted);
  });
  purge();
  // An empty mask switches the trace off. This has to happen before `counted` goes out of scope,
  // as SQLite holds a bare pointer to it.
  run([](SqlSession& s) { sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); });
  EXPECT_EQ(left("sync_tombstones"),
            (std::vector<std::string>{"block:b10499z", "block:b10500z", "block:b10999z", "block:b11199z"}));
  // 1200 old markers take slices of 500, 500 and 200, so three statements.
  EXPECT_EQ(counted.statements.load(), 3);
}

TEST_F(TombstonePurgeRunTest, AnEntityThatFailsIsLoggedAndEndsThePurge) {
  auto sink = std::make_shared<testing::RecordingLogSink>();
  DiagnosticLog::attachSink(sink);
  for (const char* entity : {"page", "block", "property"}) tombstone(entity, "old", 91);
  run([](SqlSession& s) {
    // Makes the delete fail for "block" only. The outcome below relies on the entities being
    // purged in the order page, block, property.
    s.execute("CREATE TRIGGER refuse_block BEFORE DELETE ON sync_tombstones WHEN old.entity = 'block' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  own();

  // The failure must not come out of the purge as an exception; it shows only in the log.
  purge();
  // Detached before the checks, so the shared log does not keep this sink for later tests.
  DiagnosticLog::attachSink(nullptr);

  // What went before the failure stays gone; the rest waits for the next run.
  EXPECT_EQ(left("sync_tombstones"), (std::vector<std::string>{"block:old", "property:old"}));
  const auto lines = sink->lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const nlohmann::json& line) {
    return line.value("area", "") == "sync" && line.value("level", "") == "error";
  })) << lines.size() << " log lines";
}

}  // namespace
}  // namespace vellumo
