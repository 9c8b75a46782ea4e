#include "export/block_tree.h"

#include <algorithm>
#include <array>

namespace vellumo {

std::vector<int> BlockTree::normalizedDepths(const std::vector<Block>& blocks) {
  std::vector<int> depths;
  depths.reserve(blocks.size());
  int previous = -1;
  for (const Block& block : blocks) {
    const int depth = std::max(std::min({block.depth, kMaxDepth, previous + 1}), 0);
    depths.push_back(depth);
    previous = depth;
  }
  return depths;
}

std::vector<BlockNode> BlockTree::build(const std::vector<Block>& blocks) {
  const std::vector<int> depths = normalizedDepths(blocks);
  std::vector<BlockNode> roots;
  // The path from a root to the last node placed; each entry points into its
  // parent's children (or the roots), which only grow at their end while
  // the entry is on the path, so the pointers stay valid.
  std::vector<BlockNode*> path;
  // The last number given at each level; 0 where no count runs.
  std::array<int, kMaxDepth + 1> counters{};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto depth = static_cast<std::size_t>(depths[i]);
    std::fill(counters.begin() + static_cast<std::ptrdiff_t>(depth) + 1, counters.end(), 0);
    BlockNode node{&blocks[i], blocks[i].blockType(), std::nullopt, {}};
    if (node.type == BlockType::numbered) {
      node.listNumber = ++counters[depth];
    } else {
      counters[depth] = 0;
    }
    while (path.size() > depth) path.pop_back();
    std::vector<BlockNode>& siblings = path.empty() ? roots : path.back()->children;
    siblings.push_back(std::move(node));
    path.push_back(&siblings.back());
  }
  return roots;
}

}  // namespace vellumo
