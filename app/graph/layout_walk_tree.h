// LayoutWalkTree: the Barnes-Hut tree of the layout's repulsion, laid out
// for the walk. It holds the same cells with the same centres of mass as
// LayoutQuadTree gets by inserting the nodes one by one in index order, but
// builds them in one pass per level and stores them in the order the walk
// visits them (a cell, then its quadrants 3, 2, 1, 0), each cell with the
// size of its subtree. The walk then runs down one array (after a
// parallel build, the top cells and then each part's array where its
// thread built it) instead of a stack, and adds the same pushes in the same order, so a node's sum keeps
// every bit. The tree also gives the nodes in the order of its leaves:
// neighbours in that order walk nearly the same cells. A cell's sums depend
// only on its nodes in index order, so the tree can be built in parallel
// parts with the same bits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/layout_threads.h"

namespace vellumo {

class LayoutWalkTree {
 public:
  // Below this level cells split; at it the nodes left on one spot stay
  // one aggregate, held as the first of them.
  static constexpr int kMaxLevel = 40;
  static constexpr double kRepulsion = 1296.0;
  // theta 0.8, squared as the double product gives it.
  static constexpr double kThetaSquared = 0.6400000000000001;
  static constexpr double kMinDistanceSquared = 0.01;

  struct Cell {
    double massX;
    double massY;
    // mass * kRepulsion, the numerator of every push from the cell.
    double push;
    // (2 * half size) squared.
    double sizeSquared;
    // The cells of this one's subtree, itself included: 1 for a leaf, and
    // the step to the cell after the subtree.
    std::int32_t skip;
    // The node a leaf holds (the first one of an aggregate), or -1.
    std::int32_t point;
  };

  // Below this many nodes the tree is built on the calling thread alone.
  static constexpr int kParallelNodes = 256;

  struct Top;
  // What the threads of a parallel build write, each thread its own part,
  // so that a late worker of a build writes only into its own thread's
  // part; the tree's own, which its walk reads until the next build.
  class BuildScratch {
   public:
    BuildScratch();
    ~BuildScratch();
    BuildScratch(const BuildScratch&) = delete;
    BuildScratch& operator=(const BuildScratch&) = delete;

   private:
    friend class LayoutWalkTree;
    std::vector<std::unique_ptr<Top>> tops;
    // The thread whose part holds each task's published result.
    std::array<int, 1 + 4 + 16> winner{};
  };

  // Rebuilds the tree over nodes [0, count) (positions x, y per node) with
  // the root square at (centreX, centreY) and `halfSize`. count > 0. With
  // `threads`, the sums of the root and of its quadrants and the subtrees of
  // its sixteen grandchildren are built in parallel, into the tree's
  // scratch. The tree keeps reading `positions` until the next build.
  // A late helper of a parallel build may still read the positions, the
  // masses and the tree and write its part of the scratch after build()
  // returns: they stay until `threads` says the build's pass is over (or
  // the threads are gone).
  void build(const std::vector<float>& positions, const std::vector<double>& masses, int count, double centreX,
             double centreY, double halfSize, LayoutThreads* threads = nullptr);
  // The repulsion of every other node on the nodes at [begin, end) of
  // order(): the pushes of the leaves and of the cells seen from beyond
  // theta, added in walk order; node order()[k]'s into sumX[k - begin],
  // sumY[k - begin].
  void pushSlots(int begin, int end, double* sumX, double* sumY) const;

  // Every cell in walk order. After a parallel build the walk reads the
  // cells where the threads built them, and this joins them first.
  const std::vector<Cell>& cells() const;
  // Every node once, in the order of the leaves that hold them.
  const std::vector<std::int32_t>& order() const { return whole_.order; }

  // A mass and centre of mass summed as inserting nodes one by one does.
  struct MassSum {
    double mass = 0.0;
    double x = 0.0;
    double y = 0.0;

    void add(double px, double py, double m) {
      const double before = mass;
      x = (x * before + px * m) / (before + m);
      y = (y * before + py * m) / (before + m);
      mass = before + m;
    }
    // A node entering a child cell: the node its parent held as a leaf
    // (`held`) moves down as it is; any other is averaged in.
    void enter(double px, double py, double m, bool held) {
      if (held) {
        *this = {m, px, py};
      } else {
        add(px, py, m);
      }
    }
  };

 private:
  // A subtree being built: its cells in walk order (which stay valid
  // wherever the subtree is copied to), its leaves' nodes, and the nodes
  // being parted, each cell's in index order, with the parting's scratch.
  struct Part {
    std::vector<Cell> cells;
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> nodes;
    std::vector<std::int32_t> parted;
    std::vector<std::uint8_t> quadrants;
  };

  void buildCell(Part& part, int begin, int end, double centreX, double centreY, double halfSize, int level,
                 const MassSum& sum) const;
  template <typename Keep>
  int select(std::vector<std::int32_t>& nodes, Keep keep) const;
  void buildTopTask(Top& top, int task) const;
  void assembleTop(const BuildScratch& scratch);
  // The walk over the root and its quadrants, and into the grandchildren's
  // parts where they stand, after a parallel build.
  void walkSplit(int node, double x, double y, double& sumX, double& sumY) const;

  const std::vector<float>* positions_ = nullptr;
  const std::vector<double>* masses_ = nullptr;
  int count_ = 0;
  double centreX_ = 0.0;
  double centreY_ = 0.0;
  double halfSize_ = 0.0;
  Part whole_;
  // After a parallel build: the root, then each quadrant with cells and
  // the four parts of its grandchildren, 3 to 0, in the threads' scratch.
  // Left there rather than copied into one array, which on the calling
  // thread alone took a fifth of a step.
  struct SplitQuadrant {
    Cell cell;
    std::array<const Part*, 4> parts;
  };
  bool split_ = false;
  Cell splitRoot_{};
  std::vector<SplitQuadrant> splitQuadrants_;
  // What cells() joined of them.
  mutable std::vector<Cell> joined_;
  // Per node: the root's quadrant * 4 + the quadrant within that one.
  std::vector<std::uint8_t> grandchildOf_;
  std::unique_ptr<BuildScratch> ownScratch_;
};

// The root's sum, its quadrants' (with their node counts and first nodes)
// and the parts below its grandchildren, as one thread of a parallel build
// computed them.
struct LayoutWalkTree::Top {
  MassSum root;
  std::array<MassSum, 4> quadrant;
  std::array<int, 4> quadrantCount{};
  std::array<int, 4> quadrantFirst{};
  std::array<std::vector<std::int32_t>, 4> quadrantNodes;
  std::array<Part, 16> grandchild;
};

}  // namespace vellumo
