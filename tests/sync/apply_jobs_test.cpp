// Remote records applied in short database jobs: each job ends its records
// when its time budget is spent, holds the full-text merges and the WAL
// checkpoint back for itself only, and the pull's `last` step commits with
// the page's last records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>

#include "apply_fixture.h"
#include "store/engine/bulk_write_upkeep.h"
#include "sync/apply/remote_apply_jobs.h"

namespace vellumo::testing {
namespace {

const std::string kPage = uidOf(0xbeef);

// Moves on by `tick` every time it is read.
class TickingClock final : public Clock {
 public:
  TimePoint now() const override { return TimePoint(std::chrono::milliseconds(ms_ += tick.load())); }
  std::atomic<std::int64_t> tick{0};

 private:
  mutable std::atomic<std::int64_t> ms_{kNowMs};
};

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
  std::int64_t checkpointFrames() {
    return run([](SqlSession& s) { return sqlToInteger(s.select("PRAGMA wal_autocheckpoint").at(0).at(0)); });
  }
  std::optional<std::string> automerge(const std::string& table) {
    return text("SELECT v AS v FROM " + table + "_config WHERE k = 'automerge'");
  }
  // The segments of a full-text index, each with rows in its _idx table.
  std::int64_t segments(const std::string& table) {
    return count("SELECT count(DISTINCT segid) AS n FROM " + table + "_idx");
  }
  int stepsUntilDone() {
    int steps = 0;
    while (run([](SqlSession& s) { return BulkWriteUpkeep::step(s); })) {
      if (++steps > 1000) break;
    }
    return steps;
  }

  TickingClock ticking;
  RemoteApplier timed{adapters, hlc, store, ticking};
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

TEST_F(ApplyJobsTest, MergesAndCheckpointsWaitForTheUpkeepSteps) {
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
    // Between the jobs the connection and the tables are as before.
    EXPECT_EQ(checkpointFrames(), 1000);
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

TEST_F(ApplyJobsTest, AFailedJobLeavesNoRecordAndGivesTheSettingsBack) {
  run([](SqlSession& s) { s.execute("INSERT INTO search_words (search_words, rank) VALUES ('automerge', 8)"); });
  EXPECT_THROW(slice(blocks(300, 5), [](SqlSession&) { throw std::runtime_error("cursor not saved"); }),
               std::runtime_error);
  EXPECT_EQ(blocksAmong(300, 5), 0);
  EXPECT_EQ(checkpointFrames(), 1000);
  EXPECT_EQ(automerge("search_words"), "8");
  // The next job applies them.
  EXPECT_EQ(slice(blocks(300, 5)).outcomes.size(), 5u);
  expectIntact("after the failed job");
}

TEST_F(ApplyJobsTest, APageRunsInJobsAndItsLastStepCommitsWithItsLastRecords) {
  RemoteApplyJobs jobs(*db, timed, outbox);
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

}  // namespace
}  // namespace vellumo::testing
