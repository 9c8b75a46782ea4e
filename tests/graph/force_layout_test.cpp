// The force layout: its constants, determinism across runs and threads,
// the tree walk against the direct sum, the stop rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "graph/force_layout.h"
#include "graph/layout_random.h"
#include "held_until.h"

namespace vellumo {
namespace {

using testing::heldUntil;

// A ring with chords, n nodes: every node has edges, some have more.
LayoutRequest ringRequest(int n) {
  LayoutRequest request;
  request.count = n;
  for (int i = 0; i < n; ++i) {
    request.edges.push_back(i);
    request.edges.push_back((i + 1) % n);
    if (i % 5 == 0) {
      request.edges.push_back(i);
      request.edges.push_back((i * 7 + 3) % n);
    }
  }
  return request;
}

std::vector<float> finalPositions(const LayoutRequest& request) {
  ForceLayout layout(request);
  layout.run();
  return layout.positions();
}

TEST(ForceLayoutTest, OneNodeSitsOnTheSpiralStartAndIsDoneAtOnce) {
  ForceLayout layout(LayoutRequest{.count = 1});
  EXPECT_TRUE(layout.done());
  EXPECT_EQ(layout.iterations(), 0);
  // sqrt(0.5) * 28.8 plus a jitter below half a unit each way.
  EXPECT_NEAR(layout.positions()[0], 20.36, 0.51);
  EXPECT_NEAR(layout.positions()[1], 0.0, 0.5);
  EXPECT_EQ(layout.masses(), std::vector<double>{1.0});
  EXPECT_TRUE(layout.run());
  EXPECT_EQ(layout.iterations(), 0);
}

TEST(ForceLayoutTest, MassesAndTemperaturesFollowTheGraph) {
  LayoutRequest star{.count = 6, .edges = {0, 1, 0, 2, 0, 3, 0, 4}};
  ForceLayout layout(star);
  EXPECT_EQ(layout.masses(), (std::vector<double>{3.0, 1.5, 1.5, 1.5, 1.5, 1.0}));
  struct Row {
    int n;
    double temperature;
  };
  for (const Row& row : {Row{2, 72.0}, Row{11, 72.0}, Row{100, 216.0}, Row{160, 273.2}, Row{2000, 966.0}}) {
    EXPECT_NEAR(ForceLayout(LayoutRequest{.count = row.n}).temperature(), row.temperature, 0.05) << row.n;
  }
}

TEST(ForceLayoutTest, SmallGraphsStopByTheTemperatureWithin206Iterations) {
  for (int n = 2; n <= 11; ++n) {
    ForceLayout layout(ringRequest(n));
    EXPECT_TRUE(layout.run()) << n;
    EXPECT_TRUE(layout.done()) << n;
    EXPECT_LE(layout.iterations(), 206) << n;
  }
  // 72 * 0.975^k < 0.4 first holds at k = 206: the limit of any graph of
  // up to 11 nodes, whatever its steps.
  ForceLayout pair(LayoutRequest{.count = 2, .edges = {0, 1}});
  int steps = 0;
  while (!pair.done()) {
    pair.step();
    ++steps;
    ASSERT_LE(steps, 206);
  }
}

TEST(ForceLayoutTest, TheIterationLimitEndsTheRunWithoutDone) {
  LayoutRequest request = ringRequest(40);
  request.maxIterations = 3;
  ForceLayout layout(request);
  EXPECT_FALSE(layout.run(2));
  EXPECT_EQ(layout.iterations(), 2);
  EXPECT_TRUE(layout.run());
  EXPECT_EQ(layout.iterations(), 3);
  EXPECT_FALSE(layout.done());
  const std::vector<float> before = layout.positions();
  layout.step();
  EXPECT_EQ(layout.iterations(), 3);
  EXPECT_EQ(layout.positions(), before);
}

TEST(ForceLayoutTest, ASecondRunAndAnotherThreadGiveTheSameBits) {
  for (const int n : {7, 160, 700}) {
    const LayoutRequest request = ringRequest(n);
    ForceLayout first(request);
    ForceLayout second(request);
    while (!first.finished()) {
      first.step();
      second.step();
      ASSERT_EQ(first.positions(), second.positions()) << n << " at " << first.iterations();
    }
    std::vector<float> elsewhere;
    std::thread([&] { elsewhere = finalPositions(request); }).join();
    EXPECT_EQ(std::memcmp(elsewhere.data(), first.positions().data(), elsewhere.size() * sizeof(float)), 0) << n;
    EXPECT_EQ(elsewhere.size(), first.positions().size());
    // A different seed gives a different start.
    LayoutRequest reseeded = request;
    reseeded.seed = 7;
    EXPECT_NE(ForceLayout(reseeded).positions(), ForceLayout(request).positions()) << n;
  }
}

TEST(ForceLayoutTest, AnyNumberOfThreadsGivesTheBitsOfOne) {
  // Large graphs spread the repulsion over threads; the first one is small
  // enough to stay on the calling thread unless told otherwise.
  for (const int n : {200, 1000}) {
    const LayoutRequest request = ringRequest(n);
    ForceLayout alone(request, 1);
    std::vector<std::unique_ptr<ForceLayout>> spread;
    for (const int threads : {2, 3, 8, 0}) spread.push_back(std::make_unique<ForceLayout>(request, threads));
    EXPECT_EQ(alone.threads(), 1);
    EXPECT_EQ(spread[2]->threads(), 8);
    EXPECT_EQ(spread[3]->threads(), n < ForceLayout::kParallelNodes
                                        ? 1
                                        : std::min(LayoutThreads::availableCores(), n / ForceLayout::kNodesPerThread));
    while (!alone.finished()) {
      alone.step();
      for (const auto& layout : spread) {
        layout->step();
        ASSERT_EQ(std::memcmp(layout->positions().data(), alone.positions().data(),
                              alone.positions().size() * sizeof(float)),
                  0)
            << n << " nodes, " << layout->threads() << " threads, iteration " << alone.iterations();
        ASSERT_EQ(layout->done(), alone.done());
      }
    }
    EXPECT_GT(alone.iterations(), 100) << n;
  }
}

TEST(ForceLayoutTest, AHelperHeldUpInTheMiddleOfAStepChangesNoBitAndFindsItsStepsInputsAsTheyWere) {
  struct Case {
    // The step's pass the helper is held in: the tree's build (1) or the
    // moves (2); and the steps that run after that one while it is held.
    int pass;
    int stepsHeld;
  };
  // Up to as many steps as the helper threads keep passes for.
  const std::vector<Case> cases = {{1, 1}, {1, 6}, {2, 1}, {2, 6}, {2, LayoutThreads::kPassesKept / 2 - 2}};
  const LayoutRequest request = ringRequest(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "held in pass " << c.pass << " over " << c.stepsHeld << " steps");
    ForceLayout alone(request, 1);
    ForceLayout spread(request, 4);
    std::atomic<std::uint64_t> holdPass{0};
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> lateDone{false};
    // The held helper goes on with the block it took once let go: it then
    // computes from that step's positions and tree. The calling thread
    // waits for a helper to be held before it takes a block of that pass.
    spread.helperThreads()->setBeforeBlockForTest([&](const LayoutThreads::Block& block) {
      if (block.pass() != holdPass.load()) return;
      if (block.thread() == 0) {
        heldUntil([&] { return holding.load(); });
        return;
      }
      if (holding.exchange(true)) return;
      heldUntil([&] { return release.load(); });
      lateDone = true;
    });
    while (!alone.finished()) {
      if (alone.iterations() == 3) holdPass = spread.helperThreads()->passes() + static_cast<std::uint64_t>(c.pass);
      if (holding.load() && !release.load() && alone.iterations() == 4 + c.stepsHeld) {
        // One more than without a held helper, however long it is held, and
        // one for each other helper the system may have paused meanwhile
        // (each reads one step's inputs at a time): a generation for every
        // step held would be more.
        const int otherHelpers = spread.threads() - 2;
        EXPECT_GE(spread.generations(), 3) << "the held step's positions and tree stay as they were";
        EXPECT_LE(spread.generations(), 3 + otherHelpers) << "the steps after it take turns with the others";
        release = true;
        ASSERT_TRUE(heldUntil([&] { return lateDone.load(); }));
      }
      alone.step();
      spread.step();
      ASSERT_EQ(std::memcmp(spread.positions().data(), alone.positions().data(), alone.positions().size() * sizeof(float)), 0)
          << "iteration " << alone.iterations();
      ASSERT_EQ(std::memcmp(spread.forceX().data(), alone.forceX().data(), alone.forceX().size() * sizeof(double)), 0)
          << "iteration " << alone.iterations();
      ASSERT_EQ(spread.done(), alone.done());
    }
    EXPECT_TRUE(holding.load()) << "a helper was held";
    EXPECT_TRUE(release.load());
  }
}

TEST(ForceLayoutTest, TheTreeWalkAgreesWithTheDirectSum) {
  for (const int n : {2, 60, 250, 1200}) {
    ForceLayout layout(ringRequest(n));
    for (int i = 0; i < 5; ++i) layout.step();
    layout.clearForces();
    layout.repulse();
    const std::vector<float>& p = layout.positions();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
      double sx = 0.0;
      double sy = 0.0;
      double scale = 0.0;  // the sum of the lengths of the single pushes
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        const double dx = double(p[2 * i]) - p[2 * j];
        const double dy = double(p[2 * i + 1]) - p[2 * j + 1];
        const double g = layout.masses()[j] * 1296.0 / std::max(dx * dx + dy * dy, 0.01);
        sx += dx * g;
        sy += dy * g;
        scale += std::hypot(dx, dy) * g;
      }
      const double error = std::hypot(layout.forceX()[i] - sx, layout.forceY()[i] - sy) / scale;
      worst = std::max(worst, error);
    }
    // Cells seen from beyond theta push as one; two nodes are two leaves,
    // which the walk adds up exactly.
    EXPECT_LT(worst, n == 2 ? 1e-12 : 0.05) << n;
  }
}

TEST(ForceLayoutTest, EachNodeMovesAlongItsForceByAtMostTheTemperature) {
  // Two linked nodes: spring d^2 / 36 / 1.5 inwards (mass 1.5 each),
  // repulsion 1296 * 1.5 / d outwards, gravity 2 |p| towards the origin.
  // A lone third node far out feels mostly gravity, longer than 72.
  LayoutRequest request{.count = 3, .edges = {0, 1}};
  ForceLayout layout(request);
  const std::vector<float> p = layout.positions();
  layout.step();
  std::vector<double> fx(3, 0.0);
  std::vector<double> fy(3, 0.0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == j) continue;
      const double dx = double(p[2 * i]) - p[2 * j];
      const double dy = double(p[2 * i + 1]) - p[2 * j + 1];
      const double d = std::hypot(dx, dy);
      const double mass = layout.masses()[j];
      fx[i] += dx * mass * 1296.0 / (d * d);
      fy[i] += dy * mass * 1296.0 / (d * d);
      if (i + j == 1) {
        fx[i] -= dx * (d / 36.0) / 1.5;
        fy[i] -= dy * (d / 36.0) / 1.5;
      }
    }
    fx[i] -= 2.0 * p[2 * i];
    fy[i] -= 2.0 * p[2 * i + 1];
  }
  bool clamped = false;
  for (int i = 0; i < 3; ++i) {
    const double length = std::hypot(fx[i], fy[i]);
    const double moved = std::min(length, 72.0);
    clamped = clamped || length > 72.0;
    EXPECT_NEAR(layout.positions()[2 * i], p[2 * i] + fx[i] / length * moved, 1e-3) << i;
    EXPECT_NEAR(layout.positions()[2 * i + 1], p[2 * i + 1] + fy[i] / length * moved, 1e-3) << i;
  }
  EXPECT_TRUE(clamped) << "one node's force is longer than the temperature";
  EXPECT_DOUBLE_EQ(layout.temperature(), 72.0 * 0.975);
}

TEST(ForceLayoutTest, NodesOnOneSpotMergeInTheTreeAndBadEdgesAreRefused) {
  // Three nodes on one spot: 40 levels cannot part them, so they stay one
  // aggregate instead of splitting cells for ever.
  const std::vector<float> positions = {5.0F, 5.0F, 5.0F, 5.0F, 5.0F, 5.0F, -3.0F, 2.0F};
  const std::vector<double> masses = {1.0, 2.0, 1.5, 1.0};
  LayoutQuadTree tree;
  tree.newCell(1.0, 3.5, 5.0);
  for (int i = 0; i < 4; ++i) tree.insert(i, positions, masses);
  EXPECT_DOUBLE_EQ(tree.mass[0], 5.5);
  EXPECT_LE(tree.cells(), 4 * (LayoutQuadTree::kMaxLevel + 3));
  int stored = 0;
  for (int c = 0; c < tree.cells(); ++c) stored += tree.point[static_cast<std::size_t>(c)] >= 0 ? 1 : 0;
  EXPECT_EQ(stored, 2);  // the first of the crowd and the node apart

  // Stepping such a crowd moves nothing to NaN.
  LayoutRequest request{.count = 3, .edges = {0, 1}};
  ForceLayout layout(request);
  layout.run();
  for (const float v : layout.positions()) EXPECT_TRUE(std::isfinite(v));

  EXPECT_THROW(ForceLayout(LayoutRequest{.count = 2, .edges = {0, 2}}), std::invalid_argument);
  EXPECT_THROW(ForceLayout(LayoutRequest{.count = 2, .edges = {0}}), std::invalid_argument);
}

TEST(ForceLayoutTest, TheGeneratorIsFixedAndUniformInItsBounds) {
  LayoutRandom a(42);
  LayoutRandom b(42);
  int low = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t draw = a.below(10);
    ASSERT_EQ(draw, b.below(10));
    ASSERT_LT(draw, 10U);
    if (draw < 5) ++low;
    const double u = a.unit();
    ASSERT_EQ(u, b.unit());
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  EXPECT_NEAR(low, 5000, 300);
  // Pinned: a change of generator would move every stored picture of a map.
  EXPECT_EQ(LayoutRandom(42).next(), 13679457532755275413ULL);
}

}  // namespace
}  // namespace vellumo
