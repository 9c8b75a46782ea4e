// The full-text merge steps between long runs of writes: their size follows
// the time each takes, and small steps still merge the index to the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/engine/app_database.h"
#include "store/engine/bulk_write_upkeep.h"
#include "store/engine/merge_pace.h"
#include "store/engine/sql_session.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::TempFolder;
using testing::TickingClock;

constexpr int kMost = MergePace::kMostPages;
constexpr int kFewest = MergePace::kFewestPages;
constexpr std::int64_t kBudget = MergePace::kStepBudgetMs;
constexpr std::int64_t kFast = MergePace::kFastStepMs;

// The pages after each step of a series that took `ms`.
std::vector<int> pagesAfter(MergePace& pace, const std::vector<std::int64_t>& ms) {
  std::vector<int> pages;
  for (const std::int64_t step : ms) {
    pace.took(step);
    pages.push_back(pace.pages());
  }
  return pages;
}

TEST(MergePaceTest, SlowStepsHalveTheNextAndFastOnesGrowItBackSlowly) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> first;  // brings the pace to `from`
    int from;
    std::vector<std::int64_t> then;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {"a slow step halves the next, down to the floor and no further", {}, kMost,
       {kBudget + 1, kBudget * 10, 300, kBudget + 1, kBudget + 1, 1000},
       {kMost / 2, kMost / 4, kMost / 8, kFewest, kFewest, kFewest}},
      {"steps within the budget that are not fast keep it", {kBudget + 1}, kMost / 2,
       {kBudget, kFast + 1, kBudget / 2}, {kMost / 2, kMost / 2, kMost / 2}},
      {"fast steps add an eighth, at least a page, up to the most", {kBudget + 1, kBudget + 1, kBudget + 1, kBudget + 1},
       kFewest, {0, kFast, 1, 0, 0}, {5, 6, 7, 8, 9}},
      {"fast steps never pass the most", {}, kMost, {0, 0, kFast}, {kMost, kMost, kMost}},
      {"a clock that went back tells nothing", {kBudget + 1}, kMost / 2, {-1, -kBudget * 10}, {kMost / 2, kMost / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TickingClock clock;
    MergePace pace(clock);
    EXPECT_EQ(pace.pages(), kMost);
    pagesAfter(pace, c.first);
    ASSERT_EQ(pace.pages(), c.from);
    EXPECT_EQ(pagesAfter(pace, c.then), c.pages);
  }

  // From the floor back to the most: growing, and in more steps than the
  // halvings that brought it down.
  TickingClock clock;
  MergePace pace(clock);
  int halvings = 0;
  for (; pace.pages() > kFewest; ++halvings) pace.took(kBudget + 1);
  int steps = 0;
  for (int before = pace.pages(); pace.pages() < kMost && steps < 1000; ++steps, before = pace.pages()) {
    pace.took(0);
    ASSERT_GT(pace.pages(), before);
  }
  EXPECT_EQ(pace.pages(), kMost);
  EXPECT_GT(steps, 3 * halvings);
}

// A database whose full-text tables hold many unmerged segments, written
// the way the jobs of remote records write them (BulkWriteUpkeep).
class MergeStepsTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::openInBackground(temp / "db.sqlite"); }
  void TearDown() override { awaitTask(db->closeQuietly()); }

  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  std::int64_t integer(const std::string& sql) {
    return run([sql](SqlSession& s) { return sqlToInteger(s.select(sql).at(0).at(0)); });
  }
  std::int64_t segments(const std::string& table) {
    return integer("SELECT count(DISTINCT segid) FROM " + table + "_idx");
  }
  // `jobs` transactions of `rows` rows each, every one with the merges held.
  void writeHeld(int jobs, int rows) {
    for (int job = 0; job < jobs; ++job) {
      run([job, rows, first = next_](SqlSession& session) {
        session.transaction([&](SqlSession& s) {
          BulkWriteUpkeep held(s);
          for (int i = 0; i < rows; ++i) {
            const std::string text = "remote words " + std::to_string(first + job * rows + i) + " of job " +
                                     std::to_string(job);
            s.execute("INSERT INTO search_words (title, body) VALUES ('', ?)", {text});
            s.execute("INSERT INTO search_grams (body) VALUES (?)", {text});
          }
          held.endTransaction();
        });
      });
    }
    next_ += jobs * rows;
  }
  // Steps of `pace` until nothing is left to merge; how many merged.
  int mergeAll(MergePace& pace) {
    int steps = 0;
    while (run([&pace](SqlSession& s) { return pace.step(s); })) {
      if (++steps > 100000) break;
    }
    return steps;
  }
  void expectWhole() {
    EXPECT_EQ(run([](SqlSession& s) { return sqlToText(s.select("PRAGMA integrity_check").at(0).at(0)); }), "ok");
    for (const char* table : BulkWriteUpkeep::fullTextTables()) {
      SCOPED_TRACE(table);
      const std::string t(table);
      EXPECT_NO_THROW(run([t](SqlSession& s) { s.execute("INSERT INTO " + t + " (" + t + ") VALUES ('integrity-check')"); }));
      // Nothing left that the merge setting would merge.
      EXPECT_LT(segments(t), 4);
    }
    EXPECT_EQ(integer("SELECT count(*) FROM search_words WHERE search_words MATCH 'remote AND job'"), next_);
    EXPECT_EQ(integer("SELECT count(*) FROM search_grams WHERE search_grams MATCH '\"ote wor\"'"), next_);
  }

  TempFolder temp;
  std::unique_ptr<AppDatabase> db;
  int next_ = 0;
};

TEST_F(MergeStepsTest, StepsFollowTheirTimeAndMergeTheIndexToTheEnd) {
  constexpr int kJobs = 12;
  constexpr int kRows = 300;
  struct Case {
    const char* name;
    std::int64_t stepMs;
    int pagesAtEnd;
  };
  // The slow steps first: the fast ones then have more to merge.
  const Case cases[] = {
      {"slow steps", kBudget + 1, kFewest},
      {"fast steps", 0, kMost},
  };
  std::vector<int> steps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeHeld(kJobs, kRows);
    ASSERT_GE(segments("search_words"), kJobs);
    ASSERT_GE(segments("search_grams"), kJobs);
    TickingClock clock;
    clock.tick = c.stepMs;
    MergePace pace(clock);
    steps.push_back(mergeAll(pace));
    EXPECT_GT(steps.back(), 0);
    EXPECT_LT(steps.back(), 100000);
    EXPECT_EQ(pace.pages(), c.pagesAtEnd);
    expectWhole();
  }
  // The slow steps wrote a few pages each where the fast ones wrote many.
  EXPECT_GT(steps[0], 3 * steps[1]);
}

}  // namespace
}  // namespace vellumo
