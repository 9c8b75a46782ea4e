#include "graph/layout_walk_tree.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vellumo {

namespace {

std::size_t unsignedOf(int i) { return static_cast<std::size_t>(i); }

}  // namespace

namespace {

int quadrantOf(double x, double y, double centreX, double centreY) {
  return (x >= centreX ? 1 : 0) + (y >= centreY ? 2 : 0);
}

double quadrantCentre(double centre, double half, bool upper) { return centre + (upper ? half : -half); }

}  // namespace

// Nodes [0, count) that `keep`, in index order, into the front of
// `nodes`; how many. Written without a branch on `keep`, which is a coin
// toss for nodes in index order.
template <typename Keep>
int LayoutWalkTree::select(std::vector<std::int32_t>& nodes, Keep keep) const {
  nodes.resize(unsignedOf(count_));
  int taken = 0;
  for (int i = 0; i < count_; ++i) {
    nodes[unsignedOf(taken)] = i;
    taken += keep(i) ? 1 : 0;
  }
  return taken;
}

LayoutWalkTree::BuildScratch::BuildScratch() = default;
LayoutWalkTree::BuildScratch::~BuildScratch() = default;

void LayoutWalkTree::build(const std::vector<float>& positions, const std::vector<double>& masses, int count,
                           double centreX, double centreY, double halfSize, LayoutThreads* threads) {
  positions_ = &positions;
  masses_ = &masses;
  count_ = count;
  centreX_ = centreX;
  centreY_ = centreY;
  halfSize_ = halfSize;
  whole_.cells.clear();
  whole_.order.clear();
  split_ = false;
  if (threads != nullptr && threads->threads() > 1 && count >= kParallelNodes) {
    if (!ownScratch_) ownScratch_ = std::make_unique<BuildScratch>();
    BuildScratch* scratch = ownScratch_.get();
    while (static_cast<int>(scratch->tops.size()) < threads->threads()) scratch->tops.push_back(std::make_unique<Top>());
    // Which grandchild of the root each node falls in, for the tasks to
    // pick their nodes by.
    grandchildOf_.resize(unsignedOf(count));
    const double half = halfSize / 2;
    for (int i = 0; i < count; ++i) {
      const double x = positions[unsignedOf(i) * 2];
      const double y = positions[unsignedOf(i) * 2 + 1];
      const int quadrant = quadrantOf(x, y, centreX, centreY);
      const double parentX = quadrantCentre(centreX, half, quadrant == 1 || quadrant == 3);
      const double parentY = quadrantCentre(centreY, half, quadrant == 2 || quadrant == 3);
      grandchildOf_[unsignedOf(i)] = static_cast<std::uint8_t>(quadrant * 4 + quadrantOf(x, y, parentX, parentY));
    }
    // The root's sum, its quadrants' and its grandchildren's subtrees, each
    // task into its thread's own part; the part that is published is the
    // one the tree takes.
    threads->forEachBlock(1 + 4 + 16, 1, [this, scratch](LayoutThreads::Block& block) {
      Top& top = *scratch->tops[unsignedOf(block.thread())];
      for (int task = block.begin(); task < block.end(); ++task) buildTopTask(top, task);
      if (!block.publish()) return;
      for (int task = block.begin(); task < block.end(); ++task) scratch->winner[unsignedOf(task)] = block.thread();
    });
    assembleTop(*scratch);
    return;
  }
  whole_.nodes.resize(unsignedOf(count));
  std::iota(whole_.nodes.begin(), whole_.nodes.end(), 0);
  MassSum root;
  for (int i = 0; i < count; ++i) {
    root.add(positions[unsignedOf(i) * 2], positions[unsignedOf(i) * 2 + 1], masses[unsignedOf(i)]);
  }
  buildCell(whole_, 0, count, centreX, centreY, halfSize, 0, root);
}

// Task 0 sums the root; tasks 1 to 4 sum the root's quadrants 0 to 3;
// tasks 5 to 20 build the subtrees of the grandchildren, quadrant by
// quadrant. Each picks its own nodes from all in index order.
void LayoutWalkTree::buildTopTask(Top& top, int task) const {
  const double centreX = centreX_;
  const double centreY = centreY_;
  const double halfSize = halfSize_;
  const std::vector<float>& positions = *positions_;
  const std::vector<double>& masses = *masses_;
  auto x = [&](int i) -> double { return positions[unsignedOf(i) * 2]; };
  auto y = [&](int i) -> double { return positions[unsignedOf(i) * 2 + 1]; };
  auto m = [&](int i) { return masses[unsignedOf(i)]; };
  if (task == 0) {
    MassSum root;
    for (int i = 0; i < count_; ++i) root.add(x(i), y(i), m(i));
    top.root = root;
    return;
  }
  if (task <= 4) {
    // The quadrant that takes node 0, which the root held as a leaf, starts
    // as that node.
    const int q = task - 1;
    std::vector<std::int32_t>& nodes = top.quadrantNodes[unsignedOf(q)];
    const int count = select(nodes, [&](int i) { return grandchildOf_[unsignedOf(i)] / 4 == q; });
    MassSum sum;
    for (int k = 0; k < count; ++k) {
      const int i = nodes[unsignedOf(k)];
      sum.enter(x(i), y(i), m(i), i == 0);
    }
    const int first = count > 0 ? nodes[0] : -1;
    top.quadrant[unsignedOf(q)] = sum;
    top.quadrantCount[unsignedOf(q)] = count;
    top.quadrantFirst[unsignedOf(q)] = first;
    return;
  }
  const int quadrant = (task - 5) / 4;
  const int q = (task - 5) % 4;
  Part& part = top.grandchild[unsignedOf(task - 5)];
  part.cells.clear();
  part.order.clear();
  const double half = halfSize / 2;
  const double parentX = quadrantCentre(centreX, half, quadrant == 1 || quadrant == 3);
  const double parentY = quadrantCentre(centreY, half, quadrant == 2 || quadrant == 3);
  int parentFirst = -1;
  int parentCount = 0;
  const int count = select(part.nodes, [&](int i) {
    const int grandchild = grandchildOf_[unsignedOf(i)];
    const bool inParent = grandchild / 4 == quadrant;
    parentCount += inParent ? 1 : 0;
    if (parentFirst < 0 && inParent) parentFirst = i;
    return grandchild == task - 5;
  });
  // A quadrant with one node is a leaf without children.
  if (parentCount < 2 || count == 0) return;
  MassSum sum;
  for (int k = 0; k < count; ++k) {
    const int i = part.nodes[unsignedOf(k)];
    sum.enter(x(i), y(i), m(i), i == parentFirst);
  }
  const double quarter = half / 2;
  buildCell(part, 0, count, quadrantCentre(parentX, quarter, q == 1 || q == 3),
            quadrantCentre(parentY, quarter, q == 2 || q == 3), quarter, 2, sum);
}

// The root, then quadrants 3 to 0, each followed by its grandchildren's
// subtrees 3 to 0; the leaf order is copied whole, the cells stay in the
// parts.
void LayoutWalkTree::assembleTop(const BuildScratch& scratch) {
  auto top = [&](int task) -> const Top& { return *scratch.tops[unsignedOf(scratch.winner[unsignedOf(task)])]; };
  const double halfSize = halfSize_;
  const double rootSize = 2 * halfSize;
  const MassSum& root = top(0).root;
  splitRoot_ = {root.x, root.y, root.mass * kRepulsion, rootSize * rootSize, 1, -1};
  splitQuadrants_.clear();
  const double size = halfSize;  // 2 * (halfSize / 2)
  for (int quadrant = 3; quadrant >= 0; --quadrant) {
    const Top& sums = top(1 + quadrant);
    const int count = sums.quadrantCount[unsignedOf(quadrant)];
    if (count == 0) continue;
    const MassSum& sum = sums.quadrant[unsignedOf(quadrant)];
    SplitQuadrant& split = splitQuadrants_.emplace_back();
    split.cell = {sum.x, sum.y, sum.mass * kRepulsion, size * size, 1, -1};
    for (int q = 3; q >= 0; --q) {
      const Part& part = top(5 + quadrant * 4 + q).grandchild[unsignedOf(quadrant * 4 + q)];
      split.parts[unsignedOf(3 - q)] = &part;
      split.cell.skip += static_cast<std::int32_t>(part.cells.size());
      whole_.order.insert(whole_.order.end(), part.order.begin(), part.order.end());
    }
    if (count == 1) {
      // A leaf; its grandchildren's parts are empty.
      split.cell.point = sums.quadrantFirst[unsignedOf(quadrant)];
      whole_.order.push_back(sums.quadrantFirst[unsignedOf(quadrant)]);
    }
    splitRoot_.skip += split.cell.skip;
  }
  split_ = true;
}

const std::vector<LayoutWalkTree::Cell>& LayoutWalkTree::cells() const {
  if (!split_) return whole_.cells;
  std::vector<Cell>& cells = joined_;
  cells.clear();
  cells.push_back(splitRoot_);
  for (const SplitQuadrant& split : splitQuadrants_) {
    cells.push_back(split.cell);
    for (const Part* part : split.parts) cells.insert(cells.end(), part->cells.begin(), part->cells.end());
  }
  return cells;
}

// The cell of part.nodes[begin, end), in index order, with its sums; the
// pass that parts its nodes by quadrant also sums its children's, four sums
// in one loop rather than one after the other. A child made for the first
// node entering it starts empty and averages every node in; the child made
// to take the node this cell held as a leaf starts as that node and
// averages the others in.
void LayoutWalkTree::buildCell(Part& part, int begin, int end, double centreX, double centreY, double halfSize,
                               int level, const MassSum& sum) const {
  const std::vector<float>& positions = *positions_;
  const std::vector<double>& masses = *masses_;
  const int index = static_cast<int>(part.cells.size());
  const double size = 2 * halfSize;
  part.cells.push_back({sum.x, sum.y, sum.mass * kRepulsion, size * size, 1, -1});
  if (end - begin == 1 || level > kMaxLevel) {
    part.cells.back().point = part.nodes[unsignedOf(begin)];
    part.order.insert(part.order.end(), part.nodes.begin() + begin, part.nodes.begin() + end);
    return;
  }

  if (part.parted.size() < part.nodes.size()) {
    part.parted.resize(part.nodes.size());
    part.quadrants.resize(part.nodes.size());
  }
  std::array<int, 5> starts{0, 0, 0, 0, 0};
  std::array<MassSum, 4> sums;
  for (int i = begin; i < end; ++i) {
    const std::size_t node = unsignedOf(part.nodes[unsignedOf(i)]);
    const double x = positions[node * 2];
    const double y = positions[node * 2 + 1];
    const auto quadrant = static_cast<std::uint8_t>(quadrantOf(x, y, centreX, centreY));
    part.quadrants[unsignedOf(i)] = quadrant;
    ++starts[quadrant + 1U];
    sums[quadrant].enter(x, y, masses[node], i == begin);
  }
  // The parts by quadrant, each in index order.
  starts[0] = begin;
  for (std::size_t q = 1; q < starts.size(); ++q) starts[q] += starts[q - 1];
  std::array<int, 4> fill{starts[0], starts[1], starts[2], starts[3]};
  for (int i = begin; i < end; ++i) part.parted[unsignedOf(fill[part.quadrants[unsignedOf(i)]]++)] = part.nodes[unsignedOf(i)];
  std::copy(part.parted.begin() + begin, part.parted.begin() + end, part.nodes.begin() + begin);

  const double h = halfSize / 2;
  const double childSize = 2 * h;
  for (int q = 3; q >= 0; --q) {
    const int from = starts[unsignedOf(q)];
    const int to = starts[unsignedOf(q) + 1];
    if (from == to) continue;
    if (to - from == 1) {
      // A leaf, most children are: no call for it.
      const MassSum& leaf = sums[unsignedOf(q)];
      const std::int32_t node = part.nodes[unsignedOf(from)];
      part.cells.push_back({leaf.x, leaf.y, leaf.mass * kRepulsion, childSize * childSize, 1, node});
      part.order.push_back(node);
      continue;
    }
    buildCell(part, from, to, quadrantCentre(centreX, h, q == 1 || q == 3), quadrantCentre(centreY, h, q == 2 || q == 3),
              h, level + 1, sums[unsignedOf(q)]);
  }
  part.cells[unsignedOf(index)].skip = static_cast<std::int32_t>(part.cells.size()) - index;
}

namespace {

// One cell of the walk on its own: passed over when it holds the node
// itself, its push added when it is a leaf or seen from beyond theta;
// true when it is to be entered instead.
bool visit(const LayoutWalkTree::Cell& cell, int node, double x, double y, double& sumX, double& sumY) {
  if (cell.point == node) return false;
  const double dx = x - cell.massX;
  const double dy = y - cell.massY;
  double d2 = dx * dx + dy * dy;
  if (cell.skip == 1 || cell.sizeSquared < d2 * LayoutWalkTree::kThetaSquared) {
    d2 = std::max(d2, LayoutWalkTree::kMinDistanceSquared);
    const double g = cell.push / d2;
    sumX += dx * g;
    sumY += dy * g;
    return false;
  }
  return true;
}

// The pushes on `node` at (x, y) in walk order, added to sumX and sumY:
// a cell entered is followed by its quadrants, any other by the cell after
// its subtree. The sums stay in registers (a pair returned by value ends
// up summed in memory).
void walk(const LayoutWalkTree::Cell* cells, int end, int node, double x, double y, double& sumX, double& sumY) {
  double sx = sumX;
  double sy = sumY;
  int c = 0;
  while (c < end) {
    const LayoutWalkTree::Cell& cell = cells[c];
    c += visit(cell, node, x, y, sx, sy) ? 1 : cell.skip;
  }
  sumX = sx;
  sumY = sy;
}

}  // namespace

void LayoutWalkTree::walkSplit(int node, double x, double y, double& sumX, double& sumY) const {
  sumX = 0.0;
  sumY = 0.0;
  if (!visit(splitRoot_, node, x, y, sumX, sumY)) return;
  for (const SplitQuadrant& split : splitQuadrants_) {
    if (!visit(split.cell, node, x, y, sumX, sumY)) continue;
    for (const Part* part : split.parts) {
      walk(part->cells.data(), static_cast<int>(part->cells.size()), node, x, y, sumX, sumY);
    }
  }
}

void LayoutWalkTree::pushSlots(int begin, int end, double* sumX, double* sumY) const {
  const std::vector<float>& positions = *positions_;
  const int cells = static_cast<int>(whole_.cells.size());
  for (int k = begin; k < end; ++k) {
    const int node = whole_.order[unsignedOf(k)];
    const double x = positions[unsignedOf(node) * 2];
    const double y = positions[unsignedOf(node) * 2 + 1];
    if (split_) {
      walkSplit(node, x, y, sumX[k - begin], sumY[k - begin]);
    } else {
      sumX[k - begin] = 0.0;
      sumY[k - begin] = 0.0;
      walk(whole_.cells.data(), cells, node, x, y, sumX[k - begin], sumY[k - begin]);
    }
  }
}

}  // namespace vellumo
