/*
 * Computes the depth edits for a run of to-dos in one walk from top to bottom, returning them
 * without applying them.
 */
#include "editor/engine/todo_depth_repair.h"

#include <algorithm>

#include "editor/document/document_nodes.h"
#include "editor/document/editor_document.h"

namespace vellumo {

std::vector<EditRequest> TodoDepthRepair::requestsFrom(const QTextBlock& place) {
  std::vector<EditRequest> requests;
  if (!place.isValid()) return requests;
  QTextBlock block = place;
  if (DocumentNodes::kindOf(block) != NodeKind::task) block = block.next();
  const QTextBlock above = block.previous();
  int aboveDepth = above.isValid() ? DocumentNodes::depthOf(above) : -1;
  for (; block.isValid() && DocumentNodes::kindOf(block) == NodeKind::task; block = block.next()) {
    const int depth = DocumentNodes::depthOf(block);
    const int allowed = std::min(aboveDepth + 1, EditorDocument::kMaxDepth);
    if (depth > allowed) requests.push_back(edit::SetBlockDepth{DocumentNodes::idOf(block), allowed});
    // The next to-do is measured against the corrected depth, since the document still holds the
    // old one: below a block of depth 0, depths 3, 4, 1 become 1, 2, 1.
    aboveDepth = std::min(depth, allowed);
  }
  return requests;
}

}  // namespace vellumo
