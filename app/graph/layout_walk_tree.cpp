#include "graph/layout_walk_tree.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vellumo {

namespace {

std::size_t unsignedOf(int i) { return static_cast<std::size_t>(i); }

}  // namespace

namespace {

// A cell's mass and centre of mass as inserting its nodes in index order
// makes them: a cell made for the first node entering it starts empty and
// averages every node in; a cell made to take the node its parent held
// while it was a leaf starts as that node and averages the others in.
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
};

}  // namespace

void LayoutWalkTree::build(const std::vector<float>& positions, const std::vector<double>& masses, int count,
                           double centreX, double centreY, double halfSize) {
  positions_ = &positions;
  masses_ = &masses;
  cells_.clear();
  order_.clear();
  nodes_.resize(unsignedOf(count));
  std::iota(nodes_.begin(), nodes_.end(), 0);
  parted_.resize(unsignedOf(count));
  quadrants_.resize(unsignedOf(count));
  MassSum root;
  for (int i = 0; i < count; ++i) root.add(positions[unsignedOf(i) * 2], positions[unsignedOf(i) * 2 + 1], masses[unsignedOf(i)]);
  buildCell(0, count, centreX, centreY, halfSize, 0, root.mass, root.x, root.y);
}

// The cell of nodes_[begin, end), in index order, with its mass and centre
// of mass; the pass that parts its nodes by quadrant also sums its
// children's, four sums in one loop rather than one after the other.
void LayoutWalkTree::buildCell(int begin, int end, double centreX, double centreY, double halfSize, int level,
                               double mass, double massX, double massY) {
  const std::vector<float>& positions = *positions_;
  const std::vector<double>& masses = *masses_;
  const int index = static_cast<int>(cells_.size());
  const double size = 2 * halfSize;
  cells_.push_back({massX, massY, mass * kRepulsion, size * size, index + 1, -1});
  if (end - begin == 1 || level > kMaxLevel) {
    cells_.back().point = nodes_[unsignedOf(begin)];
    order_.insert(order_.end(), nodes_.begin() + begin, nodes_.begin() + end);
    return;
  }

  std::array<int, 5> starts{};
  std::array<MassSum, 4> sums{};
  for (int i = begin; i < end; ++i) {
    const std::size_t node = unsignedOf(nodes_[unsignedOf(i)]);
    const double x = positions[node * 2];
    const double y = positions[node * 2 + 1];
    const auto quadrant = static_cast<std::uint8_t>((x >= centreX ? 1 : 0) + (y >= centreY ? 2 : 0));
    quadrants_[unsignedOf(i)] = quadrant;
    ++starts[quadrant + 1U];
    if (i == begin) {
      // The node this cell held as a leaf moves down as it is.
      sums[quadrant] = {masses[node], x, y};
    } else {
      sums[quadrant].add(x, y, masses[node]);
    }
  }
  // The parts by quadrant, each in index order.
  starts[0] = begin;
  for (std::size_t q = 1; q < starts.size(); ++q) starts[q] += starts[q - 1];
  std::array<int, 4> fill{starts[0], starts[1], starts[2], starts[3]};
  for (int i = begin; i < end; ++i) parted_[unsignedOf(fill[quadrants_[unsignedOf(i)]]++)] = nodes_[unsignedOf(i)];
  std::copy(parted_.begin() + begin, parted_.begin() + end, nodes_.begin() + begin);

  const double h = halfSize / 2;
  for (int q = 3; q >= 0; --q) {
    const int from = starts[unsignedOf(q)];
    const int to = starts[unsignedOf(q) + 1];
    if (from == to) continue;
    const MassSum& sum = sums[unsignedOf(q)];
    buildCell(from, to, centreX + ((q == 1 || q == 3) ? h : -h), centreY + ((q == 2 || q == 3) ? h : -h), h,
              level + 1, sum.mass, sum.x, sum.y);
  }
  cells_[unsignedOf(index)].next = static_cast<std::int32_t>(cells_.size());
}

namespace {

// The pushes on `node` at (x, y) in walk order: a cell is passed over when
// it holds the node itself, taken whole when it is a leaf or seen from
// beyond theta, else entered. The sums stay in registers (a pair returned
// by value ends up summed in memory).
void walk(const LayoutWalkTree::Cell* cells, int end, int node, double x, double y, double& sumX, double& sumY) {
  double sx = 0.0;
  double sy = 0.0;
  int c = 0;
  while (c < end) {
    const LayoutWalkTree::Cell& cell = cells[c];
    if (cell.point == node) {
      c = cell.next;
      continue;
    }
    const double dx = x - cell.massX;
    const double dy = y - cell.massY;
    double d2 = dx * dx + dy * dy;
    if (cell.next == c + 1 || cell.sizeSquared < d2 * LayoutWalkTree::kThetaSquared) {
      d2 = std::max(d2, LayoutWalkTree::kMinDistanceSquared);
      const double g = cell.push / d2;
      sx += dx * g;
      sy += dy * g;
      c = cell.next;
    } else {
      ++c;
    }
  }
  sumX = sx;
  sumY = sy;
}

}  // namespace

void LayoutWalkTree::pushSlots(int begin, int end, double* sumX, double* sumY) const {
  const std::vector<float>& positions = *positions_;
  const int cells = static_cast<int>(cells_.size());
  for (int k = begin; k < end; ++k) {
    const int node = order_[unsignedOf(k)];
    walk(cells_.data(), cells, node, positions[unsignedOf(node) * 2], positions[unsignedOf(node) * 2 + 1], sumX[k], sumY[k]);
  }
}

}  // namespace vellumo
