// BlockTree: a page's flat block list as the tree the Markdown export
// writes, with the list number of each numbered item.
#pragma once

#include <optional>
#include <vector>

#include "model/blocks/block.h"

namespace vellumo {

struct BlockNode {
  const Block* block = nullptr;  // borrowed from the list the tree was built from
  BlockType type = BlockType::paragraph;  // the block's type, read once from its name
  std::optional<int> listNumber;
  std::vector<BlockNode> children;
};

struct BlockTree {
  // Stored depths may jump or exceed what the editor allows (a damaged or
  // foreign row); deeper than this the tree is flattened.
  static constexpr int kMaxDepth = 8;

  // Each depth clamped to 0..kMaxDepth and to at most one more than the
  // block before it (the first block is at 0), in page order.
  static std::vector<int> normalizedDepths(const std::vector<Block>& blocks);
  // The roots of the tree of `blocks` in page order. A numbered item gets
  // the next number of its level; any other block at that level, and
  // leaving the level for a shallower one, starts the count anew. The nodes
  // borrow the blocks: `blocks` must outlive the result.
  static std::vector<BlockNode> build(const std::vector<Block>& blocks);
};

}  // namespace vellumo
