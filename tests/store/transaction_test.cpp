// Units of work on the database worker: commit and rollback, savepoints,
// after-commit callbacks and watched queries.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

#include <sqlite3.h>

#include "store/engine/app_database.h"
#include "store/engine/data_changes.h"
#include "store/engine/sqlite_exception.h"
#include "support/await_task.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Only the uid is bound, so a repeated uid is a simple way to make a statement fail. No title is
// given, which the typed watch below relies on.
constexpr const char* kInsertPage =
    "INSERT INTO pages (uid, kind, sort_key, created_at, updated_at, edited_at, hlc) "
    "VALUES (?, 'page', 'a0', 1, 1, 1, 'h')";
constexpr const char* kInsertLink =
    "INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES ('a', ?, 'c', 'mention')";

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::openInBackground(temp / "db.sqlite"); }
  void TearDown() override { awaitTask(db->closeQuietly()); }

  std::int64_t count(const std::string& table) {
    // A table name cannot be a bound parameter, so it is joined into the text; pass only fixed
    // names.
    return awaitTask(db->run([table](SqlSession& s) { return s.select("SELECT count(*) AS n FROM " + table).at(0).integer("n"); }));
  }
  // Watch results are posted before the writer resumes; one more round trip
  // makes sure a registration's first result has arrived too.
  void settle() {
    awaitTask(db->run([](SqlSession&) {}));
  }

  testing::TempFolder temp;
  std::unique_ptr<AppDatabase> db;
};

// A type of its own, so that a test expecting it cannot be satisfied by a database error.
struct Rollback : std::runtime_error {
  Rollback() : std::runtime_error("rolled back on purpose") {}
};

TEST_F(TransactionTest, StatementsRunOnTheWorkerThreadAndResultsComeBack) {
  const auto caller = QThread::currentThread();
  const auto onWorker = awaitTask(db->run([caller](SqlSession&) { return QThread::currentThread() != caller; }));
  EXPECT_TRUE(onWorker);
  // The statement runs once for each inner list, here for p1 and then for p2.
  awaitTask(db->transaction([](SqlSession& s) { s.executeBatch(kInsertPage, {{std::string("p1")}, {std::string("p2")}}); }));
  EXPECT_EQ(count("pages"), 2);
}

TEST_F(TransactionTest, AScanReadsEveryValueInPlaceAsTheRowConversionsWould) {
  // Each value of one column, with what a row of select() makes of it.
  const auto rows = awaitTask(db->run([](SqlSession& s) {
    // The pairs cover the conversions: text '8' becomes 8, 3.9 is cut to 3, and the number 5 reads
    // as text. NULL and '' both read as empty text, so only isNull tells the last two rows apart.
    const char* sql = "SELECT * FROM (VALUES ('text', 7), (5, '8'), (2.5, NULL), (NULL, '12'), ('', 3.9))";
    std::vector<std::string> scanned;
    s.scan(sql, {}, [&scanned](const SqlCursor& row) {
      const std::string integer = row.isNull(1) ? "null" : std::to_string(row.integer(1));
      // The text is copied because the cursor reads in place and its value is good only until the
      // next row.
      scanned.push_back(std::string(row.text(0)) + "|" + (row.isNull(0) ? "null" : "set") + "|" + integer);
    });
    std::vector<std::string> selected;
    for (const SqlRow& row : s.select(sql)) {
      const std::string integer = isNull(row.at(1)) ? "null" : std::to_string(sqlToInteger(row.at(1)));
      selected.push_back(sqlToText(row.at(0)) + "|" + (isNull(row.at(0)) ? "null" : "set") + "|" + integer);
    }
    return std::make_pair(scanned, selected);
  }));
  EXPECT_EQ(rows.first, (std::vector<std::string>{"text|set|7", "5|set|8", "2.5|set|null", "|null|12", "|set|3"}));
  EXPECT_EQ(rows.first, rows.second);
}

TEST_F(TransactionTest, AFailingScanReachesTheCallerAndLeavesTheStatementReusable) {
  awaitTask(db->transaction([](SqlSession& s) { s.executeBatch(kInsertPage, {{std::string("p1")}, {std::string("p2")}}); }));
  const auto read = [this](bool fail) {
    return awaitTask(db->run([fail](SqlSession& s) {
      std::vector<std::string> uids;
      s.scan("SELECT uid FROM pages ORDER BY uid", {}, [&](const SqlCursor& row) {
        // Throws at the first row, while the statement is still in the middle of its result. The
        // second read uses the same text and has to start again at p1.
        if (fail) throw Rollback();
        uids.emplace_back(row.text(0));
      });
      return uids;
    }));
  };
  EXPECT_THROW(read(true), Rollback);
  EXPECT_EQ(read(false), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(TransactionTest, FailureRollsBackTheWholeUnitAndReachesTheCaller) {
  EXPECT_THROW(awaitTask(db->transaction([](SqlSession& s) {
                 s.execute(kInsertPage, {std::string("p1")});
                 s.execute(kInsertPage, {std::string("p1")});  // primary key clash
               })),
               SqliteException);
  EXPECT_EQ(count("pages"), 0);
  try {
    awaitTask(db->run([](SqlSession& s) {
      s.execute(kInsertPage, {std::string("p1")});
      s.execute(kInsertPage, {std::string("p1")});
    }));
    FAIL() << "no failure";
  } catch (const SqliteException& error) {
    // The extended code carries the primary code in its low byte: 19 for a constraint, plus 6 *
    // 256 for the primary key, makes 1555.
    EXPECT_EQ(error.extendedCode(), 1555);  // SQLITE_CONSTRAINT_PRIMARYKEY
    EXPECT_EQ(error.logCode(), std::optional<std::string>("sqlite:1555"));
  }
  // Outside a transaction the first statement stands on its own.
  EXPECT_EQ(count("pages"), 1);
}

TEST_F(TransactionTest, NestedUnitsAreSavepointsThatRollBackAlone) {
  std::vector<std::string> ran;
  awaitTask(db->transaction([&ran](SqlSession& s) {
    s.execute(kInsertPage, {std::string("outer")});
    s.afterCommit([&ran] { ran.push_back("outer-1"); });
    try {
      s.transaction([&ran](SqlSession& inner) {
        inner.execute(kInsertPage, {std::string("inner")});
        // Registered in a level that is rolled back, so it is discarded with that level's row.
        inner.afterCommit([&ran] { ran.push_back("dropped"); });
        // The exception undoes the inner level only because it is caught outside it; let through,
        // it would roll back the outer unit as well.
        throw Rollback();
      });
    } catch (const Rollback&) {
    }
    s.transaction([&ran](SqlSession& inner) {
      // The outermost transaction counts as 1.
      EXPECT_EQ(inner.depth(), 2);
      inner.execute(kInsertPage, {std::string("kept")});
      inner.afterCommit([&ran] { ran.push_back("inner-kept"); });
    });
    s.afterCommit([&ran] { ran.push_back("outer-2"); });
    // Nothing runs before the outermost commit.
    EXPECT_TRUE(ran.empty());
  }));
  // They ran on this thread, in order, before the caller resumed.
  EXPECT_EQ(ran, (std::vector<std::string>{"outer-1", "inner-kept", "outer-2"}));
  // The rows "outer" and "kept"; "inner" went with its savepoint.
  EXPECT_EQ(count("pages"), 2);
}

// An interrupt may reach a RELEASE at any of the engine's checks, also at
// the last one, after the savepoint is gone: whichever it is, the session
// names no savepoint that no longer exists, the level's rows go with the
// enclosing level, and later levels and the commit work.
TEST_F(TransactionTest, AnInterruptedReleaseLeavesTheLevelToItsParent) {
  // The engine's progress check answers "interrupt" at its `at`-th call
  // after it is armed, once.
  struct Interrupter {
    int calls = 0;
    int at = 0;
    static int check(void* self) {
      auto* it = static_cast<Interrupter*>(self);
      // While at is 0 the calls are not counted. With at = 3, the first two calls answer 0, the
      // third answers 1 and later ones 0 again, so the cleanup after the interrupt is not
      // interrupted too.
      return it->at > 0 && ++it->calls == it->at ? 1 : 0;
    }
  };
  int interrupted = 0;
  // Each round moves the interrupt one check further, as the exact check at which the savepoint
  // disappears is not known here. The suffix keeps the uids of the rounds apart.
  for (int at = 1; at <= 6; ++at) {
    SCOPED_TRACE(at);
    auto log = std::make_shared<testing::RecordingLogSink>();
    DiagnosticLog::attachSink(log);
    const std::string suffix = std::to_string(at);
    const bool threw = awaitTask(db->transaction([&suffix, at](SqlSession& s) {
      s.execute(kInsertPage, {"outer" + suffix});
      Interrupter interrupter;
      bool failed = false;
      try {
        s.transaction([&](SqlSession& inner) {
          inner.execute(kInsertPage, {"inner" + suffix});
          interrupter.at = at;
          // Installed as the last step of the level, so that the next thing the engine runs is the
          // release. The period of 1 asks for a check at about every instruction of the engine.
          sqlite3_progress_handler(inner.connection().handle(), 1, &Interrupter::check, &interrupter);
        });
      } catch (const SqliteException& error) {
        // Only an interrupt counts as a hit; another database error would leave this false.
        failed = error.primaryCode() == SQLITE_INTERRUPT;
      }
      // The handler holds a pointer to a local of this lambda, so it has to be removed before that
      // local goes out of scope.
      sqlite3_progress_handler(s.connection().handle(), 0, nullptr, nullptr);
      // A further level after the interrupt shows that the session's idea of its depth still
      // matches the engine's savepoints.
      s.transaction([&suffix](SqlSession& inner) { inner.execute(kInsertPage, {"later" + suffix}); });
      return failed;
    }));
    // The log sink is shared by the whole process, so it is detached before the next round
    // attaches its own.
    DiagnosticLog::attachSink(nullptr);
    if (threw) ++interrupted;
    EXPECT_EQ(log->entries(), std::vector<std::string>{});
    const auto rows = awaitTask(db->run([&suffix](SqlSession& s) {
      return s.select("SELECT count(*) AS n FROM pages WHERE uid IN (?, ?, ?)",
                      {"outer" + suffix, "inner" + suffix, "later" + suffix});
    }));
    // The inner row is there whether or not the release was interrupted: an interrupted release
    // does not undo the level.
    EXPECT_EQ(rows.at(0).integer("n"), 3);
  }
  // A late check may lie beyond the end of the release, so not every round has to fail. Without a
  // minimum, the test would also pass if no interrupt had arrived.
  EXPECT_GE(interrupted, 2) << "the interrupt never reached the release";
}

TEST_F(TransactionTest, AfterCommitCallbacksNeverRunAfterARollback) {
  bool ran = false;
  EXPECT_THROW(awaitTask(db->transaction([&ran](SqlSession& s) {
                 s.afterCommit([&ran] { ran = true; });
                 // A nested level that finishes normally must not set off the callbacks, as the
                 // outer unit can still roll back.
                 s.transaction([](SqlSession& inner) { inner.execute(kInsertPage, {std::string("p")}); });
                 throw Rollback();
               })),
               Rollback);
  // Gives a callback posted by mistake the time to arrive before the flag is checked.
  settle();
  EXPECT_FALSE(ran);
  EXPECT_EQ(count("pages"), 0);
}

TEST_F(TransactionTest, AFailingCallbackStopsTheRestAndReachesTheCallerWithDataCommitted) {
  std::vector<int> ran;
  EXPECT_THROW(awaitTask(db->transaction([&ran](SqlSession& s) {
                 s.execute(kInsertPage, {std::string("p")});
                 s.afterCommit([&ran] { ran.push_back(1); });
                 s.afterCommit([] { throw Rollback(); });
                 s.afterCommit([&ran] { ran.push_back(3); });
               })),
               Rollback);
  // The first callback ran, the second threw and the third was skipped. The row stays, because
  // callbacks run after the commit and can no longer undo it.
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(count("pages"), 1);
}

// What a typed watch delivers: the titles of the pages, decoded on the worker.
struct Titles {
  std::vector<std::string> titles;
  bool decodedOnWorker = false;
  // Equality decides whether a new read counts as changed. The thread flag takes part, but it has
  // the same value at each read, so in effect the titles decide.
  friend bool operator==(const Titles&, const Titles&) = default;
};

TEST_F(TransactionTest, TypedWatchesDecodeOnTheWorkerAndDeliverOnlyChangedRecords) {
  const auto home = QThread::currentThread();
  std::vector<Titles> delivered;
  auto subscription = db->watch<Titles>(
      {Schema::pages()},
      [home](SqlSession& s) {
        Titles out{.decodedOnWorker = QThread::currentThread() != home};
        // A page without a title reads as an empty string, so inserting p1 changes the list from
        // no entries to one empty entry.
        for (const SqlRow& row : s.select("SELECT coalesce(title, '') AS t FROM pages ORDER BY uid")) {
          out.titles.push_back(row.text("t"));
        }
        return out;
      },
      [&delivered](Titles t) { delivered.push_back(std::move(t)); });
  settle();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(delivered[0].decodedOnWorker);

  awaitTask(db->transaction([](SqlSession& s) { s.execute(kInsertPage, {std::string("p1")}); }));
  // A committed write that leaves the record as it was delivers nothing; so
  // does a write to a table the watch does not name.
  awaitTask(db->run([](SqlSession& s) { s.execute("UPDATE pages SET sort_key = 'a1' WHERE uid = 'p1'"); }));
  awaitTask(db->run([](SqlSession& s) { s.execute(kInsertLink, {std::string("b")}); }));
  awaitTask(db->run([](SqlSession& s) { s.execute("UPDATE pages SET title = 'T' WHERE uid = 'p1'"); }));
  settle();
  // Five reads or writes could have delivered, but only three did: the first read, the insert of
  // p1 and the new title.
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[1].titles, std::vector<std::string>{""});
  EXPECT_EQ(delivered[2].titles, std::vector<std::string>{"T"});

  // Nothing arrives once the subscription ended.
  subscription.cancel();
  awaitTask(db->run([](SqlSession& s) { s.execute("UPDATE pages SET title = 'U' WHERE uid = 'p1'"); }));
  settle();
  // Results are delivered through this thread's event loop, so it is emptied once more to catch a
  // late one.
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered.size(), 3u);
}

TEST_F(TransactionTest, WatchedQueriesRunAgainOnlyAfterCommitsTouchingTheirTables) {
  std::vector<std::int64_t> pageCounts;
  // Each run is numbered, so that a run whose count did not change is
  // delivered and counted too.
  using Run = std::pair<std::int64_t, int>;
  // The counter is raised on the worker, hence the atomic, and shared so that it lives as long as
  // the watch's query does.
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto subscription = db->watch<Run>(
      {Schema::pages()},
      [runs](SqlSession& s) {
        // The run number makes each result differ from the last. Without it, a needless run with
        // the same count would be dropped as unchanged and the test could not see it.
        return Run{s.select("SELECT count(*) AS n FROM pages").at(0).integer("n"), ++*runs};
      },
      [&pageCounts](Run run) { pageCounts.push_back(run.first); });
  settle();
  ASSERT_EQ(pageCounts, std::vector<std::int64_t>{0});

  awaitTask(db->transaction([](SqlSession& s) { s.execute(kInsertPage, {std::string("p1")}); }));
  // No settle() is needed: the result of a commit is posted before the awaiting writer resumes.
  EXPECT_EQ(pageCounts, (std::vector<std::int64_t>{0, 1}));

  // Other tables, reads, a write that changes no row, and a rollback: no run.
  awaitTask(db->run([](SqlSession& s) { s.execute(kInsertLink, {std::string("b")}); }));
  awaitTask(db->run([](SqlSession& s) { s.select("SELECT * FROM pages"); }));
  // The table is the watched one, but no row matches, so naming a table in a write is not enough
  // to start a run.
  awaitTask(db->run([](SqlSession& s) { s.execute("UPDATE pages SET title = 'x' WHERE uid = 'none'"); }));
  EXPECT_THROW(awaitTask(db->transaction([](SqlSession& s) {
                 s.execute(kInsertPage, {std::string("p2")});
                 throw Rollback();
               })),
               Rollback);
  settle();
  EXPECT_EQ(pageCounts, (std::vector<std::int64_t>{0, 1}));

  // A delete of every row (which the engine does by truncation) counts too.
  awaitTask(db->run([](SqlSession& s) { s.execute("DELETE FROM pages"); }));
  // SQLite does not call its update hook for rows removed by truncation, so tracking that relied
  // on the hook alone would miss this delete.
  EXPECT_EQ(pageCounts, (std::vector<std::int64_t>{0, 1, 0}));

  subscription.cancel();
  awaitTask(db->run([](SqlSession& s) { s.execute(kInsertPage, {std::string("p3")}); }));
  settle();
  EXPECT_EQ(pageCounts.size(), 3u);
}

TEST_F(TransactionTest, DataChangesTicksForContentTablesOnly) {
  std::vector<std::int64_t> ticks;
  auto subscription = DataChanges::watch(*db, [&ticks](std::int64_t value) { ticks.push_back(value); });
  settle();
  // The one tick so far comes from registering, before anything was written.
  ASSERT_EQ(ticks.size(), 1u);

  awaitTask(db->run([](SqlSession& s) {
    // Neither meta nor links counts as content, so this run must leave the number of ticks at 1.
    s.execute("INSERT INTO meta (\"key\", value) VALUES ('k', 'v')");
    s.execute(kInsertLink, {std::string("b1")});
  }));
  settle();
  EXPECT_EQ(ticks.size(), 1u);

  awaitTask(db->transaction([](SqlSession& s) {
    s.execute("INSERT INTO blocks (uid, page_uid, sort_key, type, created_at, updated_at, hlc) "
              "VALUES ('b', 'p', 'a0', 'paragraph', 1, 1, 'h')");
  }));
  ASSERT_EQ(ticks.size(), 2u);
  // Only the growth of the value is checked, so a listener may compare ticks but should not expect
  // steps of one.
  EXPECT_GT(ticks[1], ticks[0]);
}

TEST_F(TransactionTest, CloseEndsTheWorkerAndLaterStatementsFail) {
  awaitTask(db->run([](SqlSession& s) { s.select("SELECT 1"); }));
  awaitTask(db->closeQuietly());
  // The failure reaches the caller through the awaited task, so work started after the close does
  // not wait forever.
  EXPECT_THROW(awaitTask(db->run([](SqlSession& s) { s.select("SELECT 1"); })), DatabaseClosedError);
  // Opens the same file again, so that TearDown has an open database to close.
  db = AppDatabase::openInBackground(temp / "db.sqlite");
}

}  // namespace
}  // namespace vellumo
