/*
 * Hands out a page's stored blocks as editor nodes, part by part: reset() takes the blocks in, and
 * each take() resumes at next_ until done().
 */
#include "editor/engine/page_parts.h"

#include "editor/document/block_node_factory.h"
#include "editor/document/block_records.h"

namespace vellumo {

void PageParts::reset(std::vector<Block> blocks) {
  blocks_ = std::move(blocks);
  next_ = 0;
  total_ = blocks_.size();
}

std::vector<EditorNode> PageParts::take(std::size_t minimum, std::size_t maximum, const Taken& taken) {
  std::vector<EditorNode> nodes;
  nodes.reserve(std::min(blocks_.size() - next_, std::max(minimum, std::size_t(kPartMax))));
  for (; next_ < blocks_.size() && nodes.size() < maximum; ++next_) {
    Block& block = blocks_[next_];
    const QString id = QString::fromStdString(block.uid);
    EditorNode node = BlockNodeFactory::nodeFor(id, BlockContent::fromDraft(block));
    // The node that would start the next part is dropped here and built again by the next call, so
    // its block must not be moved from before this line.
    if (nodes.size() >= minimum && node.depth() == 0) break;
    nodes.push_back(std::move(node));
    taken(id, std::move(block));
  }
  if (done()) {
    blocks_.clear();
    blocks_.shrink_to_fit();
    next_ = 0;
  }
  return nodes;
}

}  // namespace vellumo
