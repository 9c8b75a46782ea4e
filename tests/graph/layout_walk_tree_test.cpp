// The walk tree against the tree that inserting the nodes one by one
// builds, walked with a stack: the same cells and, for every node, the
// same repulsion bit for bit, on its own and inside the layout on any
// number of threads; and every step of the layout against one done as the
// rules read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graph/force_layout.h"
#include "graph/layout_walk_tree.h"

namespace vellumo {
namespace {

std::size_t unsignedOf(int i) { return static_cast<std::size_t>(i); }

struct Root {
  double x;
  double y;
  double half;
};

Root rootOf(const std::vector<float>& p) {
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (std::size_t i = 0; i < p.size(); i += 2) {
    minX = std::min(minX, double(p[i]));
    maxX = std::max(maxX, double(p[i]));
    minY = std::min(minY, double(p[i + 1]));
    maxY = std::max(maxY, double(p[i + 1]));
  }
  return {(minX + maxX) / 2, (minY + maxY) / 2, std::max(maxX - minX, maxY - minY) / 2 + 1.0};
}

LayoutQuadTree insertedTree(const std::vector<float>& p, const std::vector<double>& masses) {
  const Root root = rootOf(p);
  LayoutQuadTree tree;
  tree.newCell(root.x, root.y, root.half);
  for (int i = 0; i < static_cast<int>(masses.size()); ++i) tree.insert(i, p, masses);
  return tree;
}

// Node i's repulsion by the stack walk: pop a cell, pass it over when empty
// or holding i, take it whole when a leaf or beyond theta, else push its
// children 0 to 3 (3 is seen first).
std::pair<double, double> stackWalk(const LayoutQuadTree& tree, const std::vector<float>& p, int i) {
  const double px = p[unsignedOf(i) * 2];
  const double py = p[unsignedOf(i) * 2 + 1];
  double sx = 0.0;
  double sy = 0.0;
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const int cell = stack.back();
    stack.pop_back();
    const std::size_t c = unsignedOf(cell);
    if (tree.mass[c] == 0.0 || tree.point[c] == i) continue;
    const double dx = px - tree.massX[c];
    const double dy = py - tree.massY[c];
    double d2 = dx * dx + dy * dy;
    const double size = 2 * tree.halfSize[c];
    if (tree.isLeaf(cell) || size * size < d2 * ForceLayout::kThetaSquared) {
      d2 = std::max(d2, ForceLayout::kMinDistanceSquared);
      const double g = tree.mass[c] * ForceLayout::kRepulsion / d2;
      sx += dx * g;
      sy += dy * g;
    } else {
      EXPECT_LE(stack.size() + 4, unsignedOf(ForceLayout::kStackSize)) << "a stack of its size would drop a cell";
      for (int q = 0; q < 4; ++q) {
        const int next = tree.children[c * 4 + unsignedOf(q)];
        if (next >= 0) stack.push_back(next);
      }
    }
  }
  return {sx, sy};
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Scene {
  std::string name;
  std::vector<float> positions;
  std::vector<double> masses;
};

std::vector<Scene> scenes() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> spread(-900.0F, 900.0F);
  std::normal_distribution<float> tight(0.0F, 0.02F);
  std::uniform_int_distribution<int> degree(0, 9);
  std::vector<float> lines{0.0F, 128.0F};
  std::vector<std::pair<double, double>> cells{{64.0, 65.0}};
  for (int level = 0; level < 4; ++level) {
    std::vector<std::pair<double, double>> next;
    for (const auto& [centre, half] : cells) {
      lines.push_back(static_cast<float>(centre));
      next.emplace_back(centre - half / 2, half / 2);
      next.emplace_back(centre + half / 2, half / 2);
    }
    cells = std::move(next);
  }
  auto scene = [&](std::string name, int n, auto place) {
    Scene s{std::move(name), {}, {}};
    for (int i = 0; i < n; ++i) {
      const auto [x, y] = place(i);
      s.positions.push_back(x);
      s.positions.push_back(y);
      s.masses.push_back(1.0 + degree(random) * 0.5);
    }
    return s;
  };
  return {
      scene("two nodes", 2, [](int i) { return std::pair{i * 30.0F, 1.0F}; }),
      scene("spread", 600, [&](int) { return std::pair{spread(random), spread(random)}; }),
      // Knots of nodes far apart: deep cells next to shallow ones.
      scene("knots", 500,
            [&](int i) {
              const float cx = float(i % 3) * 400.0F;
              return i % 50 == 0 ? std::pair{spread(random), spread(random)}
                                 : std::pair{cx + tight(random), tight(random)};
            }),
      // On a grid through the centres of the first cells (the root spans
      // 0 to 128 and so has its centre at 64 and a half size of 65): these
      // nodes lie on the lines that part quadrants.
      scene("centre lines", static_cast<int>(lines.size() * lines.size()),
            [&](int i) { return std::pair{lines[unsignedOf(i) % lines.size()], lines[unsignedOf(i) / lines.size()]}; }),
      // Quadrants of the root with one node (a leaf under the root) and
      // with none.
      scene("lone quadrants", 300,
            [&](int i) {
              if (i == 7) return std::pair{800.0F, 800.0F};
              if (i == 150) return std::pair{800.0F, -800.0F};
              return std::pair{-400.0F + spread(random) / 4, -400.0F + spread(random) / 4};
            }),
      scene("line", 64, [](int i) { return std::pair{float(i) * 3.0F, 0.0F}; }),
      // Nodes on one spot stay one aggregate at the deepest level.
      scene("crowds", 400,
            [](int i) {
              return i % 4 == 0 ? std::pair{float(i) * 5.0F, -7.0F} : std::pair{i % 2 == 0 ? 3.0F : -3.0F, 2.5F};
            }),
  };
}

TEST(LayoutWalkTreeTest, HoldsTheInsertedCellsAndGivesEveryNodeTheStackWalksBits) {
  // Built on one thread, and in parallel parts where the scene is large
  // enough for that.
  for (const auto& [s, spread] : [] {
         std::vector<std::pair<Scene, bool>> runs;
         for (Scene& scene : scenes()) {
           if (scene.masses.size() >= LayoutWalkTree::kParallelNodes) runs.emplace_back(scene, true);
           runs.emplace_back(std::move(scene), false);
         }
         return runs;
       }()) {
    const int n = static_cast<int>(s.masses.size());
    const LayoutQuadTree inserted = insertedTree(s.positions, s.masses);
    const Root root = rootOf(s.positions);
    LayoutWalkTree tree;
    // Gone before the tree: a late helper may still work on its build.
    LayoutThreads threads(4);
    tree.build(s.positions, s.masses, n, root.x, root.y, root.half, spread ? &threads : nullptr);
    SCOPED_TRACE(spread ? "in parallel parts" : "on one thread");
    EXPECT_EQ(static_cast<int>(tree.cells().size()), inserted.cells()) << s.name;
    std::vector<std::int32_t> order = tree.order();
    std::sort(order.begin(), order.end());
    std::vector<std::int32_t> every(unsignedOf(n));
    for (int i = 0; i < n; ++i) every[unsignedOf(i)] = i;
    EXPECT_EQ(order, every) << s.name << ": the leaf order holds every node once";

    std::vector<double> sx(unsignedOf(n));
    std::vector<double> sy(unsignedOf(n));
    // In two parts, as threads take them.
    tree.pushSlots(0, n / 3, sx.data(), sy.data());
    tree.pushSlots(n / 3, n, sx.data() + n / 3, sy.data() + n / 3);
    for (int k = 0; k < n; ++k) {
      const int i = tree.order()[unsignedOf(k)];
      const auto [ex, ey] = stackWalk(inserted, s.positions, i);
      ASSERT_TRUE(sameBits(sx[unsignedOf(k)], ex) && sameBits(sy[unsignedOf(k)], ey))
          << s.name << ", node " << i << ": " << sx[unsignedOf(k)] << ", " << sy[unsignedOf(k)] << " against " << ex << ", " << ey;
    }
  }
}

TEST(LayoutWalkTreeTest, TheLayoutsRepulsionIsTheStackWalksOnAnyNumberOfThreads) {
  LayoutRequest request{.count = 900};
  for (int i = 0; i < request.count; ++i) {
    request.edges.push_back(i);
    request.edges.push_back((i * 13 + 1) % request.count);
  }
  for (const int threads : {1, 4}) {
    ForceLayout layout(request, threads);
    for (int i = 0; i < 30; ++i) layout.step();
    layout.clearForces();
    layout.repulse();
    const LayoutQuadTree inserted = insertedTree(layout.positions(), layout.masses());
    for (int i = 0; i < request.count; ++i) {
      const auto [ex, ey] = stackWalk(inserted, layout.positions(), i);
      ASSERT_TRUE(sameBits(layout.forceX()[unsignedOf(i)], ex) && sameBits(layout.forceY()[unsignedOf(i)], ey))
          << threads << " threads, node " << i;
    }
  }
}

// One iteration as the rules read, from a cleared force: the stack walk's
// repulsion node by node, the springs edge by edge, gravity, the moves.
// Leaves the forces in fx, fy; returns the largest step.
double ruleStep(std::vector<float>& p, const std::vector<double>& masses, const std::vector<std::int32_t>& edges,
                double temperature, std::vector<double>& fx, std::vector<double>& fy) {
  const int n = static_cast<int>(masses.size());
  fx.assign(unsignedOf(n), 0.0);
  fy.assign(unsignedOf(n), 0.0);
  const LayoutQuadTree tree = insertedTree(p, masses);
  for (int i = 0; i < n; ++i) {
    const auto [sx, sy] = stackWalk(tree, p, i);
    fx[unsignedOf(i)] += sx;
    fy[unsignedOf(i)] += sy;
  }
  auto x = [&](int i) -> double { return p[unsignedOf(i) * 2]; };
  auto y = [&](int i) -> double { return p[unsignedOf(i) * 2 + 1]; };
  for (std::size_t e = 0; e < edges.size(); e += 2) {
    const int a = edges[e];
    const int b = edges[e + 1];
    if (a == b) continue;
    const double dx = x(a) - x(b);
    const double dy = y(a) - y(b);
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0.0) continue;
    const double k = distance / ForceLayout::kSpringLength;
    fx[unsignedOf(a)] -= dx * k / masses[unsignedOf(a)];
    fy[unsignedOf(a)] -= dy * k / masses[unsignedOf(a)];
    fx[unsignedOf(b)] += dx * k / masses[unsignedOf(b)];
    fy[unsignedOf(b)] += dy * k / masses[unsignedOf(b)];
  }
  for (int i = 0; i < n; ++i) {
    fx[unsignedOf(i)] -= x(i) * ForceLayout::kGravity;
    fy[unsignedOf(i)] -= y(i) * ForceLayout::kGravity;
  }
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    const double length = std::sqrt(fx[unsignedOf(i)] * fx[unsignedOf(i)] + fy[unsignedOf(i)] * fy[unsignedOf(i)]);
    if (length == 0.0 || std::isnan(length)) continue;
    const double moved = std::min(length, temperature);
    const double nx = x(i) + (fx[unsignedOf(i)] / length) * moved;
    const double ny = y(i) + (fy[unsignedOf(i)] / length) * moved;
    p[unsignedOf(i) * 2] = static_cast<float>(nx);
    p[unsignedOf(i) * 2 + 1] = static_cast<float>(ny);
    largest = std::max(largest, moved);
  }
  return largest;
}

TEST(LayoutWalkTreeTest, EveryStepOfTheLayoutIsTheRulesStepBitForBitOnAnyNumberOfThreads) {
  // Springs to itself, twice between one pair and once back, and a chain
  // through every node.
  LayoutRequest request{.count = 600, .edges = {5, 5, 1, 2, 1, 2, 2, 1}};
  for (int i = 0; i + 1 < request.count; ++i) {
    request.edges.push_back(i);
    request.edges.push_back(i % 7 == 0 ? (i * 31) % request.count : i + 1);
  }
  for (const int threads : {1, 4}) {
    ForceLayout layout(request, threads);
    std::vector<float> p = layout.positions();
    double temperature = layout.temperature();
    std::vector<double> fx;
    std::vector<double> fy;
    for (int iteration = 1; iteration <= 40; ++iteration) {
      const double largest = ruleStep(p, layout.masses(), request.edges, temperature, fx, fy);
      temperature *= ForceLayout::kCooling;
      layout.step();
      // The forces too: rounding the positions to floats hides most slips.
      ASSERT_EQ(std::memcmp(layout.forceX().data(), fx.data(), fx.size() * sizeof(double)), 0)
          << threads << " threads, iteration " << iteration;
      ASSERT_EQ(std::memcmp(layout.forceY().data(), fy.data(), fy.size() * sizeof(double)), 0)
          << threads << " threads, iteration " << iteration;
      ASSERT_EQ(std::memcmp(layout.positions().data(), p.data(), p.size() * sizeof(float)), 0)
          << threads << " threads, iteration " << iteration;
      ASSERT_EQ(layout.done(), temperature < ForceLayout::kStopTemperature || largest < ForceLayout::kStopStep);
      ASSERT_TRUE(sameBits(layout.temperature(), temperature));
    }
  }
}

}  // namespace
}  // namespace vellumo
