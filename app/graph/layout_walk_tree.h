// LayoutWalkTree: the Barnes-Hut tree of the layout's repulsion, laid out
// for the walk. It holds the same cells with the same centres of mass as
// LayoutQuadTree gets by inserting the nodes one by one in index order, but
// builds them in one pass per level and stores them in the order the walk
// visits them (a cell, then its quadrants 3, 2, 1, 0), each cell with the
// index just past its subtree. The walk then runs down one array instead of
// a stack and adds the same pushes in the same order, so a node's sum keeps
// every bit. The tree also gives the nodes in the order of its leaves:
// neighbours in that order walk nearly the same cells.
#pragma once

#include <cstdint>
#include <vector>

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
    // The cell after this one's subtree; the next cell for a leaf.
    std::int32_t next;
    // The node a leaf holds (the first one of an aggregate), or -1.
    std::int32_t point;
  };

  // Rebuilds the tree over nodes [0, count) (positions x, y per node) with
  // the root square at (centreX, centreY) and `halfSize`. count > 0.
  void build(const std::vector<float>& positions, const std::vector<double>& masses, int count, double centreX,
             double centreY, double halfSize);

  // The repulsion of every other node on the nodes at [begin, end) of
  // order(): the pushes of the leaves and of the cells seen from beyond
  // theta, added in walk order; node order()[k]'s into sumX[k], sumY[k].
  void pushSlots(int begin, int end, double* sumX, double* sumY) const;
  const std::vector<Cell>& cells() const { return cells_; }
  // Every node once, in the order of the leaves that hold them.
  const std::vector<std::int32_t>& order() const { return order_; }

 private:
  void buildCell(int begin, int end, double centreX, double centreY, double halfSize, int level, double mass,
                 double massX, double massY);

  const std::vector<float>* positions_ = nullptr;
  const std::vector<double>* masses_ = nullptr;
  std::vector<Cell> cells_;
  std::vector<std::int32_t> order_;
  // The nodes being parted, each cell's in index order; and the parting's
  // scratch.
  std::vector<std::int32_t> nodes_;
  std::vector<std::int32_t> parted_;
  std::vector<std::uint8_t> quadrants_;
};

}  // namespace vellumo
