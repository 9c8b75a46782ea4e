// BlockInsertSlot and NewBlockPlacement: where a block made outside the
// editor (an imported file) goes in an open page.
//
// After the anchor block when it is in the document; otherwise after the
// block at the caret, or after the last block, with that block's depth. The
// sort key lies between the neighbours' keys; SortKey's failures (a lower
// key that is not below the upper one) reach the caller.
#pragma once

#include <optional>
#include <string>

namespace vellumo {

class EditorController;

struct NewBlockPlacement {
  std::optional<std::string> uid;  // the block it was placed after; none in an empty document
  std::string sortKey;
  int depth = 0;

  static NewBlockPlacement forNode(EditorController& controller);
};

struct BlockInsertSlot {
  std::string sortKey;
  int depth = 0;

  static BlockInsertSlot after(EditorController& controller, const std::optional<std::string>& anchorUid);
};

}  // namespace vellumo
