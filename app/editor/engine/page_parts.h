// PageParts: the stored blocks of a long page that its document does not
// hold yet.
//
// A long page opens with a first part, enough for a first screen and some
// scrolling, and the rest follows in small parts on later turns of the
// event loop. Parts are whole top-level subtrees: a part ends only before a
// node of depth 0, unless a subtree alone is longer than a part may be.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include <QString>

#include "model/blocks/block.h"
#include "editor/document/editor_node.h"

namespace vellumo {

class PageParts {
 public:
  // A page of up to this many blocks is built whole at once.
  static constexpr std::size_t kWholeUpTo = 300;
  // The first part of a longer page holds at least this many blocks.
  static constexpr std::size_t kFirstPart = 150;
  // Each later part: at least, and at most (a subtree longer than that is cut).
  static constexpr std::size_t kPart = 60;
  static constexpr std::size_t kPartMax = 200;
  static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

  // Called for every block as it becomes a node, with the node's id.
  using Taken = std::function<void(const QString& nodeId, Block block)>;

  void reset(std::vector<Block> blocks);
  bool done() const { return next_ >= blocks_.size(); }
  // The stored blocks of the page, built or not.
  std::size_t total() const { return total_; }
  // The next part as nodes: at least `minimum` blocks, then on to the next
  // top-level node, ending there or after `maximum` blocks.
  std::vector<EditorNode> take(std::size_t minimum, std::size_t maximum, const Taken& taken);

 private:
  std::vector<Block> blocks_;
  std::size_t next_ = 0;
  std::size_t total_ = 0;
};

}  // namespace vellumo
