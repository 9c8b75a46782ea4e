// The loop over ranges on several threads: every item is visited once
// whatever the sizes, a range's exception reaches the caller after all
// ranges are done, and the sort gives std::sort's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>

#include "model/collections/parallel_ranges.h"

namespace vellumo {
namespace {

struct RangeCase {
  std::size_t count;
  std::size_t minPerRange;
};

TEST(ParallelRangesTest, EveryItemIsVisitedOnceAndSortsMatchStdSort) {
  const std::vector<RangeCase> cases = {{0, 1}, {1, 1}, {7, 100}, {1000, 1}, {1000, 3}, {100003, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::atomic<int>> visits(c.count);
    ParallelRanges::run(c.count, c.minPerRange, [&](std::size_t begin, std::size_t end) {
      ASSERT_LE(begin, end);
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](const auto& v) { return v == 1; }));

    std::mt19937 random(static_cast<unsigned>(c.count));
    std::vector<int> items(c.count);
    for (auto& item : items) item = static_cast<int>(random() % 50);  // many equal items
    std::vector<int> expected = items;
    std::sort(expected.begin(), expected.end());
    ParallelRanges::sort(items, c.minPerRange, std::less<int>());
    EXPECT_EQ(items, expected);
  }
}

TEST(ParallelRangesTest, AnExceptionOfOneRangeIsThrownOnceAllRangesAreDone) {
  ASSERT_GT(ParallelRanges::rangeCount(100000, 10), 1u) << "the test needs more than one processor";
  std::atomic<std::size_t> done{0};
  EXPECT_THROW(ParallelRanges::run(100000, 10,
                                   [&](std::size_t begin, std::size_t end) {
                                     done += end - begin;
                                     if (end == 100000) throw std::runtime_error("last range");
                                   }),
               std::runtime_error);
  EXPECT_EQ(done, 100000u);
}

}  // namespace
}  // namespace vellumo
