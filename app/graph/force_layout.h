// ForceLayout: places the nodes of a graph in the plane by a deterministic
// force simulation (seeded spiral start, Barnes-Hut repulsion, springs,
// gravity, a cooling step budget). The same request gives the same
// positions bit for bit on every run and thread: the files of this target
// are built without contraction of multiply-adds and without fast math.
// Used by one thread at a time; for a large graph that thread spreads the
// tree's build and the repulsion over helper threads of its own, each
// cell's sums and each node's sum computed whole by one of them, so the
// number of threads changes no bit. A step does not wait for a helper the
// system has paused: another thread does its block again, and the step's
// inputs (positions and tree) stay as they were until no late helper can
// be reading them, while the next steps go on with others.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graph/layout_threads.h"
#include "graph/layout_walk_tree.h"

namespace vellumo {

struct LayoutRequest {
  int count = 0;
  // Edges as consecutive (from, to) node indices.
  std::vector<std::int32_t> edges;
  std::int64_t seed = 42;
  int maxIterations = 400;

  bool operator==(const LayoutRequest&) const = default;
};

// The cells of the Barnes-Hut tree in flat arrays, reused between
// iterations; they only grow. Built node by node, as the rules of the tree
// read; the layout itself builds the same cells at once in walk order
// (LayoutWalkTree), and the tests hold the two against each other.
class LayoutQuadTree {
 public:
  static constexpr int kMaxLevel = LayoutWalkTree::kMaxLevel;

  void clear() { cells_ = 0; }
  int newCell(double centreX, double centreY, double halfSize);
  int child(int cell, int quadrant);
  // Node `node` at its position, with its mass, from the root down.
  void insert(int node, const std::vector<float>& positions, const std::vector<double>& masses);
  int quadrant(int cell, double x, double y) const {
    return (x >= centreX[static_cast<std::size_t>(cell)] ? 1 : 0) + (y >= centreY[static_cast<std::size_t>(cell)] ? 2 : 0);
  }
  bool isLeaf(int cell) const {
    const std::size_t c = static_cast<std::size_t>(cell) * 4;
    return children[c] < 0 && children[c + 1] < 0 && children[c + 2] < 0 && children[c + 3] < 0;
  }
  int cells() const { return cells_; }

  std::vector<std::int32_t> children;  // four per cell, -1 for none
  std::vector<std::int32_t> point;
  std::vector<double> mass;
  std::vector<double> massX;
  std::vector<double> massY;
  std::vector<double> centreX;
  std::vector<double> centreY;
  std::vector<double> halfSize;

 private:
  void ensureCapacity(int needed);
  int cells_ = 0;
};

class ForceLayout {
 public:
  static constexpr double kGoldenAngle = 2.399963229728653;
  static constexpr double kSpiralSpacing = 28.8;
  static constexpr double kTemperatureScale = 36.0;
  static constexpr double kCooling = 0.975;
  static constexpr double kStopTemperature = 0.4;
  static constexpr double kStopStep = 0.15;
  static constexpr double kSpringLength = 36.0;
  static constexpr double kRepulsion = 1296.0;
  static constexpr double kGravity = 2.0;
  // theta 0.8, squared as the double product gives it.
  static constexpr double kThetaSquared = 0.6400000000000001;
  static constexpr double kMinDistanceSquared = 0.01;
  static constexpr int kStackSize = 256;
  // Below this many nodes the repulsion runs on the calling thread alone:
  // waking helpers would cost more than it saves.
  static constexpr int kParallelNodes = 256;
  // Nodes a helper thread gets at least, and per block it takes.
  static constexpr int kNodesPerThread = 64;
  static constexpr int kNodesPerBlock = 16;

  // `threads`: how many threads the repulsion uses, the calling one
  // included; 0 chooses by the graph's size and the cores available.
  explicit ForceLayout(LayoutRequest request, int threads = 0);

  // One iteration; nothing once done or at the iteration limit.
  void step();
  // Steps while not done, below the limit and within `budget` steps (the
  // limit when none); true when done or at the limit.
  bool run(int budget = -1);

  const std::vector<float>& positions() const { return current_->positions; }
  const std::vector<double>& masses() const { return masses_; }
  double temperature() const { return temperature_; }
  int iterations() const { return iterations_; }
  bool done() const { return done_; }
  bool finished() const { return done_ || iterations_ >= request_.maxIterations; }
  int threads() const { return threads_ ? threads_->threads() : 1; }
  // The helper threads, if any: for tests that hold one up.
  LayoutThreads* helperThreads() { return threads_.get(); }
  // How many sets of positions and trees the layout has needed so far: two,
  // and one more for every step's inputs a paused helper was still reading.
  int generations() const { return static_cast<int>(generations_.size()); }
  // Exposed for checking the tree walk against the direct sum.
  void clearForces();
  void repulse();
  const std::vector<double>& forceX() const { return forceX_; }
  const std::vector<double>& forceY() const { return forceY_; }

 private:
  // The positions at the start of a step and the tree built over them,
  // which its passes read; kept as they are until no late helper of those
  // passes is left.
  struct Generation {
    std::vector<float> positions;
    LayoutWalkTree tree;
    double temperature = 0.0;
    // Where the step writes the next positions.
    std::vector<float>* next = nullptr;
    // The passes that read it: none while it is new or current.
    std::uint64_t firstPass = 1;
    std::uint64_t lastPass = 0;
  };
  // Beyond this many, a step waits for a paused helper instead.
  static constexpr int kMaxGenerations = 24;

  void seed();
  // The tree over the current positions.
  void buildTree();
  // A generation no helper reads, other than the current one, for the
  // next positions.
  Generation& freeGeneration();
  // Moves the nodes at the block's slots of the tree's leaf order into the
  // next positions, each by its own forces.
  void moveSlots(const Generation& from, LayoutThreads::Block& block);
  double x(int i) const { return positions()[static_cast<std::size_t>(i) * 2]; }
  double y(int i) const { return positions()[static_cast<std::size_t>(i) * 2 + 1]; }

  LayoutRequest request_;
  int n_ = 0;
  std::vector<double> forceX_;
  std::vector<double> forceY_;
  std::vector<double> masses_;
  double temperature_ = 0;
  int iterations_ = 0;
  bool done_ = false;
  std::vector<std::unique_ptr<Generation>> generations_;
  Generation* current_ = nullptr;
  std::vector<double> pushX_;
  std::vector<double> pushY_;
  // Node i's springs: the edges springs_[springStart_[i] .. springStart_[i + 1]).
  std::vector<std::int32_t> springStart_;
  std::vector<std::int32_t> springs_;
  // The step each node took, by its place in the leaf order.
  std::vector<double> steps_;
  // Last, so that its helpers are gone before what they read and write.
  std::unique_ptr<LayoutThreads> threads_;
};

}  // namespace vellumo
