// Remote records applied in short database jobs: each job ends its records
// when its time budget is spent, holds the full-text merges back for itself
// only, and the pull's `last` step commits with the page's last records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

#include "apply_fixture.h"
#include "store/engine/bulk_write_upkeep.h"
#include "store/engine/merge_pace.h"
#include "sync/apply/remote_apply_jobs.h"

namespace vellumo::testing {
namespace {

const std::string kPage = uidOf(0xbeef);

class ApplyJobsTest : public ApplyTest {
 protected:
  void SetUp() override {
    ApplyTest::SetUp();
    ASSERT_EQ(applyOne(Records::page(kPage, stampAt(kNowMs, 0, kDeviceA), "Host")), ApplyOutcome::applied);
  }

  std::vector<SyncChange> blocks(int first, int many) {
    std::vector<SyncChange> records;
    for (int i = first; i < first + many; ++i) {
      records.push_back(Records::block(uidOf(i), stampAt(kNowMs, i, kDeviceA), kPage, "remote words " + std::to_string(i)));
    }
    return records;
  }
  PageApplyResult slice(std::vector<SyncChange> records, std::function<void(SqlSession&)> last = {}) {
    return run([this, records = std::move(records), last](SqlSession& s) {
      return timed.applySlice(s, records, outbox, last);
    });
  }
  std::int64_t blocksAmong(int first, int many) {
    return count("SELECT count(*) AS n FROM blocks WHERE uid >= '" + uidOf(first) + "' AND uid < '" +
                 uidOf(first + many) + "'");
  }
  std::optional<std::string> automerge(const std::string& table) {
    return text("SELECT v AS v FROM " + table + "_config WHERE k = 'automerge'");
  }
  // The segments of a full-text index, each with rows in its _idx table.
  std::int64_t segments(const std::string& table) {
    return count("SELECT count(DISTINCT segid) AS n FROM " + table + "_idx");
  }
  std::int64_t synchronous() {
    return run([](SqlSession& s) { return sqlToInteger(s.select("PRAGMA synchronous").at(0).at(0)); });
  }
  int stepsUntilDone() {
    int steps = 0;
    while (run([](SqlSession& s) { return BulkWriteUpkeep::step(s); })) {
      if (++steps > 1000) break;
    }
    return steps;
  }

  TickingClock ticking{kNowMs};
  RemoteApplier timed{adapters, hlc, store, ticking};
  MergePace merges{ticking};
};

TEST_F(ApplyJobsTest, AJobEndsItsRecordsOnceTheBudgetIsSpent) {
  struct Case {
    std::int64_t tickMs;
    std::size_t applied;
  };
  // The clock is read once before the records and once after each.
  constexpr std::int64_t kBudget = RemoteApplier::kJobBudgetMs;
  const Case cases[] = {
      {0, 10},                // no time passes: every record
      {kBudget / 3 + 1, 3},   // the third record spends the budget
      {kBudget, 1},           // one record takes all of it
      {kBudget * 10, 1},      // at least one record, however slow
      {-5, 1},                // a clock that went back ends the job
  };
  int first = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE("tick " + std::to_string(c.tickMs));
    ticking.tick = c.tickMs;
    const PageApplyResult result = slice(blocks(first, 10));
    ASSERT_EQ(result.outcomes.size(), c.applied);
    for (ApplyOutcome outcome : result.outcomes) EXPECT_EQ(outcome, ApplyOutcome::applied);
    EXPECT_EQ(blocksAmong(first, 10), static_cast<std::int64_t>(c.applied));
    first += 100;
  }
  expectIntact("after the jobs");
}

TEST_F(ApplyJobsTest, MergesWaitForTheUpkeepSteps) {
  run([](SqlSession& s) { s.execute("INSERT INTO search_words (search_words, rank) VALUES ('automerge', 8)"); });
  EXPECT_EQ(stepsUntilDone(), 0);
  const std::int64_t words = segments("search_words");
  const std::int64_t grams = segments("search_grams");
  // Jobs large enough that the tables, left to themselves, would merge
  // while writing them.
  constexpr int kJobs = 12;
  constexpr int kPerJob = 300;
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_EQ(slice(blocks(1000 + i * kPerJob, kPerJob)).outcomes.size(), static_cast<std::size_t>(kPerJob));
    // Between the jobs the tables are as before.
    EXPECT_EQ(automerge("search_words"), "8");
    EXPECT_EQ(automerge("search_grams").value_or("4"), "4");
  }
  // Each job wrote its terms as a segment of its own, merged with nothing.
  EXPECT_EQ(segments("search_words"), words + kJobs);
  EXPECT_EQ(segments("search_grams"), grams + kJobs);
  const int steps = stepsUntilDone();
  EXPECT_GE(steps, 1);
  EXPECT_LT(steps, 1000);
  // Merged down to a few segments, nothing left to merge, and the
  // connection syncs its commits as before.
  EXPECT_LT(segments("search_words"), 4);
  EXPECT_LT(segments("search_grams"), 4);
  EXPECT_EQ(stepsUntilDone(), 0);
  EXPECT_EQ(run([](SqlSession& s) { return sqlToInteger(s.select("PRAGMA synchronous").at(0).at(0)); }), 2);
  EXPECT_EQ(text("SELECT b.uid AS v FROM search_words w JOIN search_rows r ON r.id = w.rowid "
                 "JOIN blocks b ON 'b:' || b.uid = r.ref WHERE search_words MATCH 'words' AND b.plain = ?",
                 {std::string("remote words 1203")}),
            uidOf(1203));
  expectIntact("after the upkeep");
}

// The records come from the service again should a power failure take a
// job back, its cursor with them: its commit does not wait for the disk,
// and the user's saves after it do again.
TEST_F(ApplyJobsTest, AJobCommitsWithoutWaitingForTheDiskAndTheSavesAfterItWait) {
  ASSERT_EQ(synchronous(), 2);
  std::int64_t during = 0;
  const PageApplyResult result =
      slice(blocks(200, 3), [&during](SqlSession& s) { during = sqlToInteger(s.select("PRAGMA synchronous").at(0).at(0)); });
  EXPECT_EQ(result.outcomes.size(), 3u);
  EXPECT_EQ(during, 1);
  EXPECT_EQ(synchronous(), 2);
  EXPECT_EQ(stepsUntilDone(), 0);
  EXPECT_EQ(synchronous(), 2);
}

TEST_F(ApplyJobsTest, AFailedJobLeavesNoRecordAndGivesTheSettingsBack) {
  run([](SqlSession& s) { s.execute("INSERT INTO search_words (search_words, rank) VALUES ('automerge', 8)"); });
  EXPECT_THROW(slice(blocks(300, 5), [](SqlSession&) { throw std::runtime_error("cursor not saved"); }),
               std::runtime_error);
  EXPECT_EQ(blocksAmong(300, 5), 0);
  EXPECT_EQ(automerge("search_words"), "8");
  EXPECT_EQ(synchronous(), 2);
  // The next job applies them.
  EXPECT_EQ(slice(blocks(300, 5)).outcomes.size(), 5u);
  expectIntact("after the failed job");
}

TEST_F(ApplyJobsTest, APageRunsInJobsAndItsLastStepCommitsWithItsLastRecords) {
  RemoteApplyJobs jobs(*db, timed, outbox, merges);
  const auto saveCursor = [this](std::string value) {
    return [this, value](SqlSession& s) { store.setMeta(s, "cursor", value); };
  };
  const auto cursor = [this] { return run([this](SqlSession& s) { return store.getMeta(s, "cursor"); }); };
  ticking.tick = RemoteApplier::kJobBudgetMs / 3 + 1;  // three records a job: jobs of 3, 3 and 1

  const PageApplyResult result = awaitTask(jobs.apply(blocks(400, 7), saveCursor("c1")));
  ASSERT_EQ(result.outcomes.size(), 7u);
  for (ApplyOutcome outcome : result.outcomes) EXPECT_EQ(outcome, ApplyOutcome::applied);
  EXPECT_EQ(blocksAmong(400, 7), 7);
  EXPECT_EQ(cursor(), "c1");
  EXPECT_EQ(result.effects.changedBlocks.at(kPage).size(), 7u);

  // A last step that fails takes the last job's records with it; the jobs
  // before it stay, and applying the page again finishes it.
  EXPECT_THROW(awaitTask(jobs.apply(blocks(500, 7), [](SqlSession&) { throw std::runtime_error("no cursor"); })),
               std::runtime_error);
  EXPECT_EQ(blocksAmong(500, 6), 6);
  EXPECT_EQ(blocksAmong(506, 1), 0);
  EXPECT_EQ(cursor(), "c1");
  const PageApplyResult again = awaitTask(jobs.apply(blocks(500, 7), saveCursor("c2")));
  EXPECT_EQ(std::count(again.outcomes.begin(), again.outcomes.end(), ApplyOutcome::skippedOlder), 6);
  EXPECT_EQ(again.outcomes.back(), ApplyOutcome::applied);
  EXPECT_EQ(cursor(), "c2");

  // An empty page still saves its cursor.
  EXPECT_TRUE(awaitTask(jobs.apply({}, saveCursor("c3"))).outcomes.empty());
  EXPECT_EQ(cursor(), "c3");
  expectIntact("after the pages");
}

// The parked records a job frees are applied by time as well: what the job
// has no time left for waits for the jobs after it, also when one of them
// is rolled back, and the jobs of a page go on until none is left.
TEST_F(ApplyJobsTest, ParkedRecordsBeyondAJobsTimeAreLeftForTheNextJobs) {
  struct Case {
    const char* name;
    // Frees the parked blocks of `host`: its record, or a start's sweep
    // after it was written here.
    std::function<std::vector<SyncChange>(const std::string& host)> free;
  };
  const Case cases[] = {
      {"their page arrives",
       [](const std::string& host) { return std::vector{Records::page(host, stampAt(kNowMs, 0, kDeviceA), "Host")}; }},
      {"the sweep after a start",
       [this](const std::string& host) {
         insertLocalPage(host, stampAt(kNowMs, 0, kDeviceA));
         timed.markParkedDirty();
         return std::vector<SyncChange>{};
       }},
  };
  constexpr int kParked = 10;
  int first = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = uidOf(first - 1);
    std::vector<SyncChange> children;
    for (int i = first; i < first + kParked; ++i) {
      children.push_back(Records::block(uidOf(i), stampAt(kNowMs, i, kDeviceA), host, "parked " + std::to_string(i)));
    }
    ticking.tick = 0;
    ASSERT_EQ(slice(children).parkedApplied, 0);
    ASSERT_EQ(blocksAmong(first, kParked), 0);

    // Three records a job, the freeing record or the sweep's first read
    // included.
    ticking.tick = RemoteApplier::kJobBudgetMs / 3 + 1;
    int applied = slice(c.free(host)).parkedApplied;
    EXPECT_LT(applied, kParked);
    EXPECT_TRUE(timed.hasParkedWork());
    // A job rolled back gives its share back to the next.
    EXPECT_THROW(slice({}, [](SqlSession&) { throw std::runtime_error("rolled back"); }), std::runtime_error);
    EXPECT_EQ(blocksAmong(first, kParked), applied);
    for (int jobs = 0; timed.hasParkedWork() && jobs < 100; ++jobs) applied += slice({}).parkedApplied;
    EXPECT_FALSE(timed.hasParkedWork());
    EXPECT_EQ(applied, kParked);
    EXPECT_EQ(blocksAmong(first, kParked), kParked);
    EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked"), 0);
    first += 100;
  }

  // The jobs of a page go on after its last record until the records it
  // freed are all applied.
  const std::string host = uidOf(2999);
  std::vector<SyncChange> page;
  for (int i = 3000; i < 3000 + kParked; ++i) {
    page.push_back(Records::block(uidOf(i), stampAt(kNowMs, i, kDeviceA), host, "parked " + std::to_string(i)));
  }
  page.push_back(Records::page(host, stampAt(kNowMs, 0, kDeviceA), "Host"));
  RemoteApplyJobs jobs(*db, timed, outbox, merges);
  const PageApplyResult result = awaitTask(jobs.apply(page));
  EXPECT_EQ(result.parkedApplied, kParked);
  EXPECT_EQ(blocksAmong(3000, kParked), kParked);
  EXPECT_FALSE(timed.hasParkedWork());
  expectIntact("after the parked jobs");
}

// A long walk over an entity's local uids (the snapshot's removal) reads
// them page by page: rows and tombstones together, in order, each once.
TEST_F(ApplyJobsTest, LocalUidsAreReadInOrderPageByPage) {
  // Live pages 0x10..0x14, tombstones of 0x13 (deleted, gone as a row)
  // and of 0x20..0x22, never seen here.
  for (int n = 0x10; n <= 0x14; ++n) applyOne(Records::page(uidOf(n), stampAt(kNowMs, n, kDeviceA), "Page"));
  applyOne(Records::deletion("page", uidOf(0x13), stampAt(kNowMs, 0x40, kDeviceA)));
  run([this](SqlSession& s) {
    for (int n = 0x20; n <= 0x22; ++n) {
      s.execute("INSERT INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES ('page', ?, ?, 1)",
                {uidOf(n), stampAt(kNowMs, n, kDeviceA)});
    }
  });
  static_cast<SettingsRecordAdapter*>(adapters.find("settings"))
      ->setValues({{"theme_mode", "dark"}, {"font_family", "serif"}, {"editor_text_scale", "1.2"}});
  for (const std::string entity : {"page", "settings"}) {
    SCOPED_TRACE(entity);
    SyncRecordAdapter* adapter = adapters.find(entity);
    std::vector<std::string> expected = run([adapter](SqlSession& s) { return adapter->allUids(s); });
    std::sort(expected.begin(), expected.end());
    ASSERT_GE(expected.size(), 3u);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{100}}) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      std::vector<std::string> walked;
      for (std::string after;;) {
        const std::vector<std::string> page =
            run([adapter, after, limit](SqlSession& s) { return adapter->uidsAfter(s, after, limit); });
        ASSERT_LE(page.size(), limit);
        walked.insert(walked.end(), page.begin(), page.end());
        if (page.size() < limit) break;
        after = page.back();
      }
      EXPECT_EQ(walked, expected);
    }
  }
  // The host page of the fixture, the five live ones and the four tombstones.
  EXPECT_EQ(run([this](SqlSession& s) { return adapters.find("page")->uidsAfter(s, "", 100); }).size(), 9u);
}

}  // namespace
}  // namespace vellumo::testing
