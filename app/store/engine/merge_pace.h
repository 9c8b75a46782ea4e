// MergePace: how many pages the next full-text merge step
// (BulkWriteUpkeep::step) writes, so that each step holds the database
// worker about as long as kStepBudgetMs allows however loaded the machine
// is. A step that took longer than the budget halves the next, down to
// kFewestPages (a step of so few pages still merges at least one term, so
// the merges always end); steps well within it let the next grow by an
// eighth, up to BulkWriteUpkeep::kMergePages, so a brief load costs a few
// small steps, not small steps for good.
//
// A step never ends inside one term's list of rows: one that stretches
// over many pages (a word in every block of a large index) is written by a
// single step whatever its page count. Such a step counts as slow like any
// other.
//
// Worker side: only the jobs that run the steps touch it, one at a time.
#pragma once

#include <cstdint>

#include "store/engine/bulk_write_upkeep.h"

namespace vellumo {

class Clock;
class SqlSession;

class MergePace {
 public:
  static constexpr int kMostPages = BulkWriteUpkeep::kMergePages;
  static constexpr int kFewestPages = 4;
  // A quarter of the longest wait a save may see behind one job: a step
  // four times slower than the pace expects (a sudden load) still fits.
  static constexpr std::int64_t kStepBudgetMs = 25;
  // Steps at most this long let the next grow.
  static constexpr std::int64_t kFastStepMs = kStepBudgetMs / 4;

  // Reads the time of each step on `clock`, which must outlive the pace.
  explicit MergePace(const Clock& clock);
  MergePace(const MergePace&) = delete;
  MergePace& operator=(const MergePace&) = delete;

  // One step of pages() pages, timed: true while merges are left
  // (BulkWriteUpkeep::step).
  bool step(SqlSession& session);

  // The pages the next step writes.
  int pages() const { return pages_; }
  // Sets the next step's pages after one of pages() took `ms`. A time
  // below zero (the clock went back) tells nothing.
  void took(std::int64_t ms);

 private:
  const Clock& clock_;
  int pages_ = kMostPages;
};

}  // namespace vellumo
