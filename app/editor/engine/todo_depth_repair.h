// TodoDepthRepair: to-dos left too deep after a to-do was removed.
//
// Removing a block from a nested run of to-dos (Backspace into the block
// above, a cut, the block menu's delete) can leave the next to-do two or more levels
// deeper than the block now above it. Going down the run of consecutive
// to-dos that follows the place of the removal, each to-do is brought up
// to at most one level deeper than the block above it (the first to-do of
// the run measured against the block before the run, 0 at the top of the
// page). Depths that are already valid stay as they are: a run nested under
// a parent keeps its nesting.
#pragma once

#include <vector>

#include <QTextBlock>

#include "editor/document/edit_request.h"

namespace vellumo {

struct TodoDepthRepair {
  // The depth changes for the to-do run at or right after `place` (a block
  // the removal touched); empty when every depth is valid.
  static std::vector<EditRequest> requestsFrom(const QTextBlock& place);
};

}  // namespace vellumo
