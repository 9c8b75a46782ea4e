/*
 * Lays out a graph by simulated forces and holds the node-by-node quadtree that the threaded tree
 * is compared with. Constructing the layout scatters the nodes on a shuffled spiral, derives
 * masses and the first temperature, and groups the edges by node; run() then repeats step() until
 * the movement dies down or the limit is reached. A step builds a tree over the current
 * generation, computes the moves block by block in the tree's leaf order, writes them into a
 * second generation and makes that one current. Forces and step lengths are shared arrays, but
 * blocks cover separate slots, so their writes do not meet. repulse() runs the repulsion alone and
 * adds it to the force arrays.
 */
#include "graph/force_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>

#include "graph/layout_random.h"

namespace vellumo {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// Grows to at least double, so adding cells one by one copies little: the capacity goes 1, 2, 4,
// 8. Growth may move the arrays, so callers keep cell indices across it, not references or
// pointers.
void LayoutQuadTree::ensureCapacity(int needed) {
  const std::size_t capacity = point.size();
  if (at(needed) <= capacity) return;
  const std::size_t next = std::max(at(needed), capacity * 2);
  children.resize(next * 4, -1);
  point.resize(next, -1);
  for (std::vector<double>* values : {&mass, &massX, &massY, &centreX, &centreY, &halfSize}) values->resize(next, 0.0);
}

// Sets each field anew, because clear() resets only the count and leaves the values of the
// previous tree in the arrays.
int LayoutQuadTree::newCell(double cx, double cy, double half) {
  ensureCapacity(cells_ + 1);
  const int cell = cells_++;
  const std::size_t c = at(cell);
  std::fill_n(children.begin() + static_cast<std::ptrdiff_t>(c * 4), 4, -1);
  point[c] = -1;
  mass[c] = 0.0;
  massX[c] = 0.0;
  massY[c] = 0.0;
  centreX[c] = cx;
  centreY[c] = cy;
  halfSize[c] = half;
  return cell;
}

// Makes the child on first use. Bit 0 of the quadrant picks the right half and bit 1 the upper
// half in y: under a cell centred on (0, 0) with half size 8, quadrant 1 is centred on (4, -4)
// with half size 4.
int LayoutQuadTree::child(int cell, int quadrant) {
  const std::size_t slot = at(cell) * 4 + at(quadrant);
  if (children[slot] >= 0) return children[slot];
  const double h = halfSize[at(cell)] / 2;
  const double cx = centreX[at(cell)] + ((quadrant == 1 || quadrant == 3) ? h : -h);
  const double cy = centreY[at(cell)] + ((quadrant == 2 || quadrant == 3) ? h : -h);
  const int made = newCell(cx, cy, h);
  children[slot] = made;
  return made;
}

// Needs the root, cell 0, to exist already, and masses above zero, since a mass of 0 marks a cell
// as empty. Each cell on the way down takes the node into its sums before the descent goes on.
void LayoutQuadTree::insert(int node, const std::vector<float>& positions, const std::vector<double>& masses) {
  const double x = positions[at(node) * 2];
  const double y = positions[at(node) * 2 + 1];
  const double m = masses[at(node)];
  int cell = 0;
  for (int level = 0;; ++level) {
    const std::size_t c = at(cell);
    const double before = mass[c];
    // The running centre of mass: a cell with mass 1 at x = 0 that takes a node of mass 3 at x = 4
    // moves to (0 * 1 + 4 * 3) / 4 = 3.
    massX[c] = (massX[c] * before + x * m) / (before + m);
    massY[c] = (massY[c] * before + y * m) / (before + m);
    mass[c] = before + m;
    if (isLeaf(cell) && before == 0.0) {
      point[c] = node;
      return;
    }
    // So deep that the nodes sit on one spot: they stay one aggregate.
    if (level > kMaxLevel) return;
    // An occupied leaf is split: the node it held goes down one level first. This cell's sums
    // already count that node, and the child is new, so its values are set outright. If the new
    // node falls into the same quadrant, the next turn of the loop splits again.
    if (isLeaf(cell) && point[c] >= 0) {
      const int held = point[c];
      point[c] = -1;
      const double heldX = positions[at(held) * 2];
      const double heldY = positions[at(held) * 2 + 1];
      const std::size_t moved = at(child(cell, quadrant(cell, heldX, heldY)));
      massX[moved] = heldX;
      massY[moved] = heldY;
      mass[moved] = masses[at(held)];
      point[moved] = held;
    }
    cell = child(cell, quadrant(cell, x, y));
  }
}

// n_ is taken from request_, which is declared before it and so already filled; the parameter has
// been moved from by then. A negative count becomes an empty graph.
ForceLayout::ForceLayout(LayoutRequest request, int threads)
    : request_(std::move(request)), n_(std::max(request_.count, 0)) {
  // Checked before seed() and the spring lists use the ends as indices.
  if (request_.edges.size() % 2 != 0) throw std::invalid_argument("layout edges must come in pairs");
  for (const std::int32_t end : request_.edges) {
    if (end < 0 || end >= n_) throw std::invalid_argument("layout edge names a node outside the graph");
  }
  generations_.push_back(std::make_unique<Generation>());
  current_ = generations_.back().get();
  current_->positions.assign(at(n_) * 2, 0.0F);
  forceX_.assign(at(n_), 0.0);
  forceY_.assign(at(n_), 0.0);
  masses_.assign(at(n_), 0.0);
  seed();
  // Each node's springs, in edge order; an edge from a node to itself pulls
  // nothing.
  springStart_.assign(at(n_) + 1, 0);
  // Counts each node's springs one place to the right, so that the running sum below turns the
  // counts into start offsets. Three nodes with edges (0, 1) and (1, 2) give 0, 1, 2, 1, then 0,
  // 1, 3, 4, and springs_ becomes 0, 0, 1, 1.
  for (std::size_t e = 0; e + 1 < request_.edges.size(); e += 2) {
    if (request_.edges[e] == request_.edges[e + 1]) continue;
    ++springStart_[at(request_.edges[e]) + 1];
    ++springStart_[at(request_.edges[e + 1]) + 1];
  }
  for (int i = 0; i < n_; ++i) springStart_[at(i) + 1] += springStart_[at(i)];
  springs_.resize(at(springStart_[at(n_)]));
  // A write position for each node, kept apart so that springStart_ still holds the starts
  // afterwards.
  std::vector<std::int32_t> fill(springStart_.begin(), springStart_.end() - 1);
  for (std::size_t e = 0; e + 1 < request_.edges.size(); e += 2) {
    if (request_.edges[e] == request_.edges[e + 1]) continue;
    const auto edge = static_cast<std::int32_t>(e / 2);
    springs_[at(fill[at(request_.edges[e])]++)] = edge;
    springs_[at(fill[at(request_.edges[e + 1])]++)] = edge;
  }
  // With 256 nodes this allows 256 / 64 = 4 threads at most, fewer on fewer cores. A count given
  // by the caller is not limited by the graph's size.
  if (threads == 0) {
    threads = n_ < kParallelNodes ? 1 : std::min(LayoutThreads::availableCores(), n_ / kNodesPerThread);
  }
  if (threads > 1 && !done_) threads_ = std::make_unique<LayoutThreads>(threads);
}

// The order of the random draws is part of the result: first the shuffle, then for each spiral
// place the x offset and the y offset. Another order would give the same request another layout.
void ForceLayout::seed() {
  LayoutRandom random(request_.seed);
  std::vector<int> order(at(n_));
  std::iota(order.begin(), order.end(), 0);
  for (int i = n_ - 1; i >= 1; --i) {
    const auto j = static_cast<int>(random.below(static_cast<std::uint64_t>(i) + 1));
    std::swap(order[at(i)], order[at(j)]);
  }
  for (int j = 0; j < n_; ++j) {
    const int a = order[at(j)];
    const double angle = j * kGoldenAngle;
    // The half keeps the first node off the centre: place 0 lies at radius 20.4, place 1 at 35.3.
    // The square root spreads the nodes about evenly over the disc.
    const double radius = std::sqrt(j + 0.5) * kSpiralSpacing;
    const double u = random.unit();
    current_->positions[at(a) * 2] = static_cast<float>(std::cos(angle) * radius + (u - 0.5));
    const double v = random.unit();
    current_->positions[at(a) * 2 + 1] = static_cast<float>(radius * std::sin(angle) + (v - 0.5));
  }
  // A node's mass is 1 plus half its edge ends, so three edges make 2.5. It is at least 1, which
  // lets the spring forces divide by it.
  for (const std::int32_t end : request_.edges) masses_[at(end)] += 1.0;
  for (double& mass : masses_) mass = mass * 0.5 + 1.0;
  // Up to 11 nodes start at 36 * 2 = 72; 100 nodes start at 36 * 6 = 216.
  temperature_ = kTemperatureScale * std::max(0.6 * std::sqrt(static_cast<double>(n_)), 2.0);
  // step() relies on this: past its first check there are at least two nodes, so the bounds and
  // the largest step are taken over something.
  if (n_ <= 1) done_ = true;
}

// A budget of 0 takes no step and just reports the state; a negative one is replaced by the
// iteration limit.
bool ForceLayout::run(int budget) {
  int left = budget < 0 ? request_.maxIterations : budget;
  while (!done_ && iterations_ < request_.maxIterations && left > 0) {
    step();
    --left;
  }
  return finished();
}

// repulse() adds to these arrays, so they are cleared first when its sums are wanted alone. step()
// overwrites them and needs no clearing.
void ForceLayout::clearForces() {
  std::fill(forceX_.begin(), forceX_.end(), 0.0);
  std::fill(forceY_.begin(), forceY_.end(), 0.0);
}

// Each node's move depends only on the positions before the step: the
// repulsion, then its springs in edge order, then gravity, summed as the
// rules give them. So one pass moves every node, on any thread, into the
// next positions.
void ForceLayout::step() {
  if (done_ || iterations_ >= request_.maxIterations) return;
  ++iterations_;
  Generation& from = *current_;
  // Noted before the tree is built, because the build is handed the helpers too and reads these
  // positions.
  if (threads_) from.firstPass = threads_->passes() + 1;
  buildTree();
  Generation& to = freeGeneration();
  to.positions.resize(from.positions.size());
  // The target and the temperature travel with the generation, so a late helper still sees this
  // step's values after current_ and temperature_ have changed.
  from.next = &to.positions;
  from.temperature = temperature_;
  steps_.resize(at(n_));
  if (threads_) {
    const Generation* read = &from;
    threads_->forEachBlock(n_, kNodesPerBlock, [this, read](LayoutThreads::Block& block) { moveSlots(*read, block); });
    from.lastPass = threads_->passes();
  } else {
    for (int begin = 0; begin < n_; begin += kNodesPerBlock) {
      LayoutThreads::Block block(begin, std::min(begin + kNodesPerBlock, n_));
      moveSlots(from, block);
    }
  }
  // An empty range of passes: nothing has read the new positions yet.
  to.firstPass = 1;
  to.lastPass = 0;
  current_ = &to;
  const double largest = *std::max_element(steps_.begin(), steps_.end());
  temperature_ *= kCooling;
  // Cooling alone ends a run: from 72 the temperature drops below 0.4 after 206 steps. A largest
  // move under 0.15 ends it sooner.
  if (temperature_ < kStopTemperature || largest < kStopStep) done_ = true;
}

// Without helpers two generations simply take turns. With them, one still being read is passed
// over and a new one is made, up to kMaxGenerations; after that the loop polls until a helper lets
// go, yielding the core after the first few hundred turns.
ForceLayout::Generation& ForceLayout::freeGeneration() {
  for (int turn = 0;; ++turn) {
    // The free one read last, whose memory is the most likely in cache.
    Generation* best = nullptr;
    for (const std::unique_ptr<Generation>& generation : generations_) {
      if (generation.get() == current_ ||
          (threads_ && threads_->inUse(generation->firstPass, generation->lastPass))) {
        continue;
      }
      if (best == nullptr || generation->lastPass > best->lastPass) best = generation.get();
    }
    if (best != nullptr) return *best;
    if (static_cast<int>(generations_.size()) < kMaxGenerations) {
      generations_.push_back(std::make_unique<Generation>());
      return *generations_.back();
    }
    if (turn > 512) std::this_thread::yield();
  }
}

// A block's moves are computed on the worker's own and written only when
// the block is published: a paused worker whose block another thread did
// writes nothing. Blocks hold at most kNodesPerBlock slots.
void ForceLayout::moveSlots(const Generation& from, LayoutThreads::Block& block) {
  const int begin = block.begin();
  const int end = block.end();
  std::array<double, kNodesPerBlock> pushX;
  std::array<double, kNodesPerBlock> pushY;
  struct Move {
    double forceX;
    double forceY;
    float x;
    float y;
    double step;
  };
  std::array<Move, kNodesPerBlock> moves;
  const std::vector<float>& p = from.positions;
  // These hide the members x() and y() on purpose of the pass: those read current_, which may
  // already be a later generation when a late helper gets here.
  auto x = [&p](int i) -> double { return p[at(i) * 2]; };
  auto y = [&p](int i) -> double { return p[at(i) * 2 + 1]; };
  from.tree.pushSlots(begin, end, pushX.data(), pushY.data());
  const std::vector<std::int32_t>& order = from.tree.order();
  const std::vector<std::int32_t>& edges = request_.edges;
  const double temperature = from.temperature;
  for (int k = begin; k < end; ++k) {
    const int i = order[at(k)];
    Move& move = moves[at(k - begin)];
    double fx = 0.0;
    double fy = 0.0;
    fx += pushX[at(k - begin)];
    fy += pushY[at(k - begin)];
    // Each edge is worked out once for either end, so a block never adds to another block's node.
    // The pull grows with the square of the distance: at 72 apart along x, a node of mass 1.5 is
    // drawn by 72 * (72 / 36) / 1.5 = 96 towards the other.
    for (std::int32_t s = springStart_[at(i)]; s < springStart_[at(i) + 1]; ++s) {
      const std::size_t e = at(springs_[at(s)]) * 2;
      const int a = edges[e];
      const int b = edges[e + 1];
      const double dx = x(a) - x(b);
      const double dy = y(a) - y(b);
      const double distance = std::sqrt(dx * dx + dy * dy);
      if (distance == 0.0) continue;
      const double spring = distance / kSpringLength;
      if (i == a) {
        fx -= dx * spring / masses_[at(a)];
        fy -= dy * spring / masses_[at(a)];
      } else {
        fx += dx * spring / masses_[at(b)];
        fy += dy * spring / masses_[at(b)];
      }
    }
    fx -= x(i) * kGravity;
    fy -= y(i) * kGravity;
    move.forceX = fx;
    move.forceY = fy;
    const double length = std::sqrt(fx * fx + fy * fy);
    // Without a direction the division below would give NaN, which would spread through the next
    // tree to other nodes. The node keeps its place instead and counts as not having moved.
    if (length == 0.0 || std::isnan(length)) {
      move.x = p[at(i) * 2];
      move.y = p[at(i) * 2 + 1];
      move.step = 0.0;
      continue;
    }
    // The temperature caps the length, not the direction: a force of (30, 40) at temperature 10
    // moves the node by (6, 8).
    const double moved = std::min(length, temperature);
    move.x = static_cast<float>(x(i) + (fx / length) * moved);
    move.y = static_cast<float>(y(i) + (fy / length) * moved);
    move.step = moved;
  }
  if (!block.publish()) return;
  std::vector<float>& next = *from.next;
  for (int k = begin; k < end; ++k) {
    const std::size_t i = at(order[at(k)]);
    const Move& move = moves[at(k - begin)];
    forceX_[i] = move.forceX;
    forceY_[i] = move.forceY;
    next[i * 2] = move.x;
    next[i * 2 + 1] = move.y;
    steps_[at(k)] = move.step;
  }
}

// The root is a square around all nodes: x from -10 to 30 and y from 0 to 20 give the centre (10,
// 10) and half size 21. The added 1 keeps its size above zero when the nodes coincide. Needs at
// least one node, or the bounds stay infinite.
void ForceLayout::buildTree() {
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (int i = 0; i < n_; ++i) {
    minX = std::min(minX, x(i));
    maxX = std::max(maxX, x(i));
    minY = std::min(minY, y(i));
    maxY = std::max(maxY, y(i));
  }
  current_->tree.build(current_->positions, masses_, n_, (minX + maxX) / 2, (minY + maxY) / 2,
                       std::max(maxX - minX, maxY - minY) / 2 + 1.0, threads_.get());
}

// Adds the repulsion at the current positions to the force arrays and moves nothing. It rebuilds
// the current generation's tree in place, so it must not overlap a step.
void ForceLayout::repulse() {
  if (n_ <= 1) return;
  const std::uint64_t first = threads_ ? threads_->passes() + 1 : 0;
  buildTree();
  pushX_.resize(at(n_));
  pushY_.resize(at(n_));
  const LayoutWalkTree& tree = current_->tree;
  auto push = [this, &tree](LayoutThreads::Block& block) {
    std::array<double, kNodesPerBlock> sumX;
    std::array<double, kNodesPerBlock> sumY;
    tree.pushSlots(block.begin(), block.end(), sumX.data(), sumY.data());
    if (!block.publish()) return;
    std::copy_n(sumX.begin(), block.end() - block.begin(), pushX_.begin() + block.begin());
    std::copy_n(sumY.begin(), block.end() - block.begin(), pushY_.begin() + block.begin());
  };
  if (threads_) {
    threads_->forEachBlock(n_, kNodesPerBlock, push);
    // The next step builds this tree again: no late helper may read it then.
    const std::uint64_t last = threads_->passes();
    while (threads_->inUse(first, last)) std::this_thread::yield();
  } else {
    for (int begin = 0; begin < n_; begin += kNodesPerBlock) {
      LayoutThreads::Block block(begin, std::min(begin + kNodesPerBlock, n_));
      push(block);
    }
  }
  // The pushes lie in leaf order; they are brought back to node order here, on the calling thread,
  // once the blocks are done.
  const std::vector<std::int32_t>& order = tree.order();
  for (int k = 0; k < n_; ++k) {
    const std::size_t i = at(order[at(k)]);
    forceX_[i] += pushX_[at(k)];
    forceY_[i] += pushY_[at(k)];
  }
}

}  // namespace vellumo
