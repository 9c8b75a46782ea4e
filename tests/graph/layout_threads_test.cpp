// The layout's helper threads: every pass covers its indices exactly once,
// in blocks no larger than asked, whatever the counts, block sizes and
// numbers of threads, pass after pass on the same threads; and a helper
// held up in the middle of a block neither holds the pass up nor gets its
// results published, nor sees what its pass read taken over while it works.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "graph/layout_threads.h"
#include "held_until.h"

namespace vellumo {
namespace {

using testing::heldUntil;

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
      threads.forEachBlock(count, c.block, [&](LayoutThreads::Block& block) {
        const int begin = block.begin();
        const int end = block.end();
        if (end - begin > c.block || begin >= end) tooLong = true;
        if (!block.publish()) return;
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

// Passes whose results are the index's square, published once per index;
// `held` helpers each stop in the middle of one block of pass `holdPass`,
// after computing, until `release`, then try to publish it.
struct HeldPasses {
  static constexpr int kCount = 1000;
  static constexpr int kBlock = 10;

  explicit HeldPasses(int threads) : pool(threads) {}

  // One pass; whether every index was published once with its value.
  bool run(std::uint64_t holdPass, int held) {
    std::vector<std::atomic<int>> published(kCount);
    std::vector<std::atomic<long>> values(kCount);
    pool.forEachBlock(kCount, kBlock, [&, holdPass, held](LayoutThreads::Block& block) {
      std::array<long, kBlock> squares{};
      for (int i = block.begin(); i < block.end(); ++i) squares[static_cast<std::size_t>(i - block.begin())] = long(i) * i;
      // The calling thread goes on only once the helpers to hold have come.
      if (block.pass() == holdPass && block.thread() == 0) heldUntil([&] { return holding.load() >= held; });
      if (block.pass() == holdPass && block.thread() != 0 && holding.fetch_add(1) < held) {
        heldUntil([&] { return release.load(); });
        latePass = pool.passes();
        lateWon = block.publish();
        lateDone = true;
        return;
      }
      if (!block.publish()) return;
      for (int i = block.begin(); i < block.end(); ++i) {
        values[static_cast<std::size_t>(i)] = squares[static_cast<std::size_t>(i - block.begin())];
        published[static_cast<std::size_t>(i)].fetch_add(1);
      }
    });
    for (int i = 0; i < kCount; ++i) {
      if (published[static_cast<std::size_t>(i)] != 1 || values[static_cast<std::size_t>(i)] != long(i) * i) return false;
    }
    return true;
  }

  LayoutThreads pool;
  std::atomic<int> holding{0};
  std::atomic<bool> release{false};
  std::atomic<std::uint64_t> latePass{0};
  std::atomic<bool> lateWon{true};
  std::atomic<bool> lateDone{false};
};

TEST(LayoutThreadsTest, APassEndsWithoutAHelperHeldInTheMiddleOfABlockAndItsResultsAreNotPublished) {
  struct Case {
    int threads;
    // Helpers held at once, and the passes that run while they are held.
    int held;
    int passesHeld;
  };
  // Released as soon as the pass is over; held over many passes; two of
  // three helpers held.
  const std::vector<Case> cases = {{4, 1, 0}, {4, 1, 20}, {4, 2, 5}, {15, 3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.held << " held over " << c.passesHeld << " passes");
    HeldPasses passes(c.threads);
    ASSERT_TRUE(passes.run(0, 0));
    const std::uint64_t holdPass = passes.pool.passes() + 1;
    ASSERT_TRUE(passes.run(holdPass, c.held));
    ASSERT_TRUE(heldUntil([&] { return passes.holding.load() >= c.held; })) << "the helpers reached the held pass";
    for (int pass = 0; pass < c.passesHeld; ++pass) {
      ASSERT_TRUE(passes.run(holdPass, c.held)) << "pass " << pass << " while held";
      EXPECT_TRUE(passes.pool.inUse(holdPass, holdPass)) << "a held helper still works in its pass";
    }
    passes.release = true;
    ASSERT_TRUE(heldUntil([&] { return passes.lateDone.load(); }));
    EXPECT_FALSE(passes.lateWon) << "a block another thread published is not published again";
    ASSERT_TRUE(heldUntil([&] { return !passes.pool.inUse(holdPass, holdPass); }));
    EXPECT_EQ(passes.latePass, holdPass + static_cast<std::uint64_t>(c.passesHeld));
    for (int pass = 0; pass < 5; ++pass) ASSERT_TRUE(passes.run(0, 0));
  }
}

TEST(LayoutThreadsTest, APassDoesNotTakeOverWhatAHelperHeldManyPassesAgoStillReads) {
  // The pool keeps what each pass's workers read for a number of passes;
  // a helper held longer than that makes it wait before it gives its
  // pass's place to a new one. The helper is let go once the pool has run
  // as far as it may: had it not waited, it would be further on by then.
  HeldPasses passes(3);
  const std::uint64_t holdPass = passes.pool.passes() + 1;
  const std::uint64_t lastKept = holdPass + LayoutThreads::kPassesKept - 1;
  std::thread releaser([&] {
    heldUntil([&] { return passes.pool.passes() >= lastKept; });
    passes.release = true;
  });
  bool published = true;
  for (int pass = 0; pass < 2 * LayoutThreads::kPassesKept; ++pass) published = passes.run(holdPass, 1) && published;
  releaser.join();
  EXPECT_TRUE(published);
  ASSERT_TRUE(heldUntil([&] { return passes.lateDone.load(); }));
  EXPECT_FALSE(passes.lateWon);
  EXPECT_EQ(passes.latePass, lastKept);
}

}  // namespace
}  // namespace vellumo
