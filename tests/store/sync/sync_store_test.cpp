// The sync store over a real database file: the outbox lifecycle and its
// order, the meta values, parked records, and the tables coming back when
// something removed them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Each test opens its own database file in its own folder, so rows and dropped tables cannot leak
// from one test to the next.
class SyncStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { awaitTask(db->closeQuietly()); }

  // Waits until fn has finished on the database, which is why the tests may capture locals and the
  // fixture by reference.
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  // (uid, enqueued_at, batch_id or "-", changed_after_send) of every outbox
  // row, by uid.
  std::vector<std::string> outbox() {
    // Reads the table directly and not through the store, so it must exist by then. The entity is
    // left out of the text, so two entities sharing a uid could not be told apart here.
    return run([](SqlSession& s) {
      std::vector<std::string> rows;
      for (const SqlRow& row : s.select("SELECT uid, enqueued_at, batch_id, changed_after_send FROM sync_outbox "
                                        "ORDER BY uid")) {
        rows.push_back(row.text("uid") + " " + std::to_string(row.integer("enqueued_at")) + " " +
                       row.optionalText("batch_id").value_or("-") + " " +
                       std::to_string(row.integer("changed_after_send")));
      }
      return rows;
    });
  }

  // The order matters: the folder has to exist before db opens a file in it, and members are
  // destroyed in reverse, so db goes first.
  testing::TempFolder temp;
  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(temp / "db.sqlite");
  SyncStore store;
};

TEST_F(SyncStoreTest, TheTablesAreCreatedOnFirstUseWithTheirExactStatements) {
  // Asking for the outbox alone has to create all three tables, as the checks below also look for
  // sync_meta and sync_parked. The plan query bypasses the store and needs the table in place.
  run([&](SqlSession& s) { EXPECT_EQ(store.outboxCount(s), 0); });
  // The unsent rows are read through the index, never by sorting the outbox.
  const std::string plan = run([](SqlSession& s) {
    std::string details;
    // The plan belongs to this literal text. When the store's own query changes, this copy has to
    // change with it, or the test checks a query that is no longer used.
    for (const SqlRow& row : s.select("EXPLAIN QUERY PLAN SELECT entity, uid, enqueued_at, batch_id FROM sync_outbox "
                                      "WHERE batch_id IS NULL ORDER BY enqueued_at, entity, uid LIMIT 500")) {
      details += row.text("detail") + "; ";
    }
    return details;
  });
  EXPECT_NE(plan.find("sync_outbox_unsent"), std::string::npos) << plan;
  // SQLite reports a temporary B-tree when it has to sort for ORDER BY, so its absence shows that
  // the index already yields the order.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  // The schema is read back from the file outside this session, so the worker is closed first.
  // TearDown then closes a second time, which closeQuietly has to accept.
  awaitTask(db->closeQuietly());
  const auto sqlOf = [&](const std::string& name) {
    return testing::cliScalar(temp / "db.sqlite", "SELECT sql FROM sqlite_master WHERE name = '" + name + "'");
  };
  // SQLite keeps the text of the column list as it was written, so even a changed space in the
  // store's statement fails here.
  EXPECT_EQ(sqlOf("sync_outbox"),
            "CREATE TABLE sync_outbox (entity TEXT NOT NULL, uid TEXT NOT NULL, enqueued_at INTEGER NOT NULL, "
            "batch_id TEXT NULL, changed_after_send INTEGER NOT NULL DEFAULT 0 CHECK (changed_after_send IN (0, 1)), "
            "PRIMARY KEY (entity, uid))");
  EXPECT_EQ(sqlOf("sync_meta"), "CREATE TABLE sync_meta (key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (key))");
  EXPECT_EQ(sqlOf("sync_parked"),
            "CREATE TABLE sync_parked (entity TEXT NOT NULL, uid TEXT NOT NULL, hlc TEXT NOT NULL, payload TEXT NULL, "
            "parked_at INTEGER NOT NULL, PRIMARY KEY (entity, uid))");
}

TEST_F(SyncStoreTest, ARecordChangedWhileItsBatchIsOnItsWayStaysForTheNextBatch) {
  run([&](SqlSession& s) {
    store.enqueue(s, "page", "a", 10);
    store.enqueue(s, "page", "a", 20);  // again before any batch: one row, the later time
    store.enqueueMany(s, "page", {"b", "c"}, 30);
  });
  EXPECT_EQ(outbox(), (std::vector<std::string>{"a 20 - 0", "b 30 - 0", "c 30 - 0"}));

  run([&](SqlSession& s) {
    // All three rows go into B1. The later enqueue of b leaves it in B1 but moves its time to 40
    // and sets its flag to 1.
    store.markBatch(s, "B1", store.nextUnsent(s));
    store.enqueue(s, "page", "b", 40);  // changed after it was sent
  });
  EXPECT_EQ(outbox(), (std::vector<std::string>{"a 20 B1 0", "b 40 B1 1", "c 30 B1 0"}));

  // The acknowledgement deletes a and c, whose flag is 0. It keeps b, clearing its batch and flag,
  // because the change made at 40 was not part of what was sent.
  run([&](SqlSession& s) { store.ackBatch(s, "B1"); });
  EXPECT_EQ(outbox(), (std::vector<std::string>{"b 40 - 0"}));

  run([&](SqlSession& s) {
    // Releasing is the opposite of acknowledging: b returns to the unsent rows although its flag
    // is 0, so a batch that did not get through loses nothing.
    store.markBatch(s, "B2", store.nextUnsent(s));
    store.releaseBatch(s, "B2");
    EXPECT_EQ(store.nextUnsent(s), (std::vector<OutboxEntry>{{"page", "b", std::nullopt}}));
    store.removeFromOutbox(s, "page", "b");
    EXPECT_EQ(store.outboxCount(s), 0);
    // Empty lists write nothing.
    store.enqueueMany(s, "page", {}, 50);
    store.markBatch(s, "B3", {});
    EXPECT_EQ(store.outboxCount(s), 0);
  });
}

TEST_F(SyncStoreTest, UnsentRowsComeOldestFirstAndTheInFlightBatchIsTheOneWithTheOldestRow) {
  run([&](SqlSession& s) {
    std::vector<std::string> uids;
    for (int i = 0; i < 700; ++i) uids.push_back("u" + std::to_string(1000 + i));
    // Newest first, so the order comes from enqueued_at, not from insertion.
    for (int i = 699; i >= 0; --i) store.enqueue(s, i % 2 ? "block" : "page", uids[i], 1000 + i / 2);
    const std::vector<OutboxEntry> first = store.nextUnsent(s);
    // 700 rows are waiting, so 500 is the limit when the caller names none.
    ASSERT_EQ(first.size(), 500u);
    EXPECT_EQ(first[0], (OutboxEntry{"block", "u1001", std::nullopt}));  // time 1000: block before page
    EXPECT_EQ(first[1], (OutboxEntry{"page", "u1000", std::nullopt}));
    // Position 499 is the second of pair 249, the page with i = 498, hence u1498.
    EXPECT_EQ(first[499].uid, "u1498");
    // The uid list is not narrowed to the first 500 rows: half of all 700 are pages.
    EXPECT_EQ(store.outboxUids(s, "page").size(), 350u);

    EXPECT_TRUE(store.inFlightBatch(s).empty());
    // Positions 10 and 11 have the time 1005, positions 2 and 3 the time 1001. The older pair is
    // marked second, so the order of marking cannot be what selects the batch.
    store.markBatch(s, "late", {first.begin() + 10, first.begin() + 12});
    store.markBatch(s, "early", {first.begin() + 2, first.begin() + 4});
    // Two batches are out, but only the rows of one come back, so the size is 2 and not 4.
    const std::vector<OutboxEntry> inFlight = store.inFlightBatch(s);
    ASSERT_EQ(inFlight.size(), 2u);
    EXPECT_EQ(inFlight[0], (OutboxEntry{"block", "u1003", "early"}));
    EXPECT_EQ(inFlight[0].toString(), "OutboxEntry(block:u1003 batch=early)");
    EXPECT_EQ(first[0].toString(), "OutboxEntry(block:u1001 batch=null)");
    EXPECT_EQ(store.nextUnsent(s, 3).size(), 3u);
  });
}

TEST_F(SyncStoreTest, MetaValuesAreSetReplacedAndDeletedByKey) {
  run([&](SqlSession& s) {
    EXPECT_EQ(store.getMeta(s, "cursor"), std::nullopt);
    store.setMeta(s, "cursor", "12");
    store.setMeta(s, "cursor", "13");
    store.setMeta(s, "first_sync_done", "1");
    store.setMeta(s, "hlc_last", "42-a");
    EXPECT_EQ(store.getMeta(s, "cursor"), "13");
    // Setting no value deletes the key, so reading it gives the same answer as for a key that was
    // not set.
    store.setMeta(s, "first_sync_done", std::nullopt);
    EXPECT_EQ(store.getMeta(s, "first_sync_done"), std::nullopt);

    store.setMeta(s, "settings_seen:theme", "\"dark\"");
    store.clearMetaExcept(s, {"hlc_last", "settings_seen:theme"});
    EXPECT_EQ(store.getMeta(s, "cursor"), std::nullopt);
    EXPECT_EQ(store.getMeta(s, "hlc_last"), "42-a");
    EXPECT_EQ(store.getMeta(s, "settings_seen:theme"), "\"dark\"");
    // An empty list of exceptions keeps nothing; it does not mean that there is nothing to do.
    store.clearMetaExcept(s, {});
    EXPECT_EQ(store.getMeta(s, "hlc_last"), std::nullopt);
  });
}

TEST_F(SyncStoreTest, AMissingTableIsCreatedAgainAndTheStatementRunsOnce) {
  // The store has used its tables once before they are dropped, so it cannot rely on remembering
  // that it created them.
  run([&](SqlSession& s) { store.setMeta(s, "cursor", "5"); });
  // Dropped behind the store's back, as a swapped database file would be.
  run([](SqlSession& s) {
    s.execute("DROP TABLE sync_meta");
    s.execute("DROP TABLE sync_outbox");
  });
  // The value 5 went with the table, so the read finds no value instead of failing. It also has to
  // bring back sync_outbox, or the plain DROP TABLE in the next step would fail.
  run([&](SqlSession& s) { EXPECT_EQ(store.getMeta(s, "cursor"), std::nullopt); });
  // Inside a writer's transaction, too: the outbox row commits with it.
  run([](SqlSession& s) { s.execute("DROP TABLE sync_outbox"); });
  run([&](SqlSession& s) {
    s.transaction([&](SqlSession& t) { store.enqueueMany(t, "page", {"p"}, 7); });
  });
  EXPECT_EQ(outbox(), (std::vector<std::string>{"p 7 - 0"}));
  // Other failures are passed on unchanged.
  run([&](SqlSession& s) {
    // The enqueue has already moved p to 8 when the next statement fails. The rollback takes that
    // back, so the row still shows 7 below.
    EXPECT_THROW(s.transaction([&](SqlSession& t) {
                   store.enqueue(t, "page", "p", 8);
                   t.execute("INSERT INTO no_such_thing VALUES (1)");
                 }),
                 std::exception);
  });
  EXPECT_EQ(outbox(), (std::vector<std::string>{"p 7 - 0"}));
}

TEST_F(SyncStoreTest, ParkedRecordsAreReplacedByKeyListedLivePrunedAndPurged) {
  // The ordered type keeps title before n, and 3.0 has to come back as 3.0 and not as 3; both show
  // in the dump below.
  const nlohmann::ordered_json payload = {{"title", "x"}, {"n", 3.0}};
  run([&](SqlSession& s) {
    store.park(s, {"page", "a", "h1", payload, 300});
    // The last call wins without comparing times: the parked time goes back from 300 to 100.
    store.park(s, {"page", "a", "h2", payload, 100});  // parked again: replaced
    // A record without a payload is a deletion; it is stored like the others but left out of the
    // live list.
    store.park(s, {"block", "b", "h3", std::nullopt, 50});
    store.park(s, {"block", "c", "h4", payload, 200});
    const auto a = store.parkedRecord(s, "page", "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->hlc, "h2");
    EXPECT_EQ(a->parkedAtMs, 100);
    EXPECT_EQ(a->payload->dump(), R"({"title":"x","n":3.0})");
    EXPECT_EQ(a->toString(), "ParkedRecord(page:a vivo)");
    EXPECT_EQ(store.parkedRecord(s, "block", "b")->toString(), "ParkedRecord(block:b lápide)");
    EXPECT_FALSE(store.parkedRecord(s, "page", "zz"));

    // The order follows the parked time, 100 before 200; by key, block c would come before page a.
    const std::vector<ParkedRecord> live = store.parkedLive(s);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].uid, "a");
    EXPECT_EQ(live[1].uid, "c");

    EXPECT_EQ(store.purgeParkedBefore(s, 10), 0);
    // The map names what to keep, not what to remove: a and b are listed, so only block c goes and
    // the count is 1.
    EXPECT_EQ(store.pruneParked(s, {{"page", {"a"}}, {"block", {"b"}}}), 1);
    // The two rows left have the times 100 and 50, both before 101.
    EXPECT_EQ(store.purgeParkedBefore(s, 101), 2);
    store.park(s, {"view", "v", "h5", payload, 1});
    store.unpark(s, "view", "v");
    EXPECT_TRUE(store.parkedLive(s).empty());
  });
  // A stored payload that is not an object fails when read.
  run([&](SqlSession& s) {
    // Written past park() because the text is valid JSON but an array, which a parked record
    // cannot hold.
    s.execute("INSERT INTO sync_parked VALUES ('page', 'bad', 'h', '[1]', 1)");
    EXPECT_THROW(store.parkedRecord(s, "page", "bad"), std::exception);
    store.clearParked(s);
    store.clearOutbox(s);
  });
}

}  // namespace
}  // namespace vellumo
