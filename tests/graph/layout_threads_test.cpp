// The layout's helper threads: every pass covers its indices exactly once,
// in blocks no larger than asked, whatever the counts, block sizes and
// numbers of threads, pass after pass on the same threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "graph/layout_threads.h"

namespace vellumo {
namespace {

TEST(LayoutThreadsTest, EveryPassTakesEachIndexOnceInBlocksOfAtMostItsSize) {
  struct Case {
    int threads;
    int count;
    int block;
  };
  // Fewer indices than threads, one block or less, stretches that do not
  // end on a block, many passes of changing sizes on one set of threads.
  const std::vector<Case> cases = {{1, 100, 16}, {2, 1, 16}, {3, 2, 1}, {4, 16, 16}, {4, 17, 16},
                                   {5, 1000, 7}, {8, 2000, 16}, {15, 21, 1}, {15, 2000, 16}};
  for (const Case& c : cases) {
    LayoutThreads threads(c.threads);
    EXPECT_EQ(threads.threads(), c.threads);
    for (int pass = 0; pass < 200; ++pass) {
      const int count = pass % 3 == 2 ? c.count / 2 + 1 : c.count;
      std::unique_ptr<std::atomic<int>[]> taken(new std::atomic<int>[static_cast<std::size_t>(count)]{});
      std::atomic<bool> tooLong{false};
      threads.forEachBlock(count, c.block, [&](int begin, int end) {
        if (end - begin > c.block || begin >= end) tooLong = true;
        for (int i = begin; i < end; ++i) taken[static_cast<std::size_t>(i)].fetch_add(1);
      });
      ASSERT_FALSE(tooLong) << c.threads << " threads, " << count << " indices";
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(taken[static_cast<std::size_t>(i)].load(), 1)
            << c.threads << " threads, " << count << " indices, block " << c.block << ", pass " << pass << ", index " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vellumo
