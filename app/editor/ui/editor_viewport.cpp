/*
 * Compares block rectangles, which are in document coordinates, with the vertical scroll bar's
 * value, and moves that bar to reveal a block.
 */
#include "editor/ui/editor_viewport.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>

#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {
namespace {

QRectF blockRect(const QTextEdit& edit, const QTextBlock& block) {
  return edit.document()->documentLayout()->blockBoundingRect(block);
}

}  // namespace

std::optional<std::string> EditorViewport::firstVisibleBlockUid(const QTextEdit& edit) {
  if (edit.document() == nullptr) return std::nullopt;
  const QTextCursor cursor = edit.cursorForPosition(QPoint(kProbeX, kProbeY));
  if (cursor.isNull() || !cursor.block().isValid()) return std::nullopt;
  // The id is returned without dashes, so compare it with ids in that form.
  return stripDashes(DocumentNodes::idOf(cursor.block()));
}

bool EditorViewport::isFullyVisible(const QTextEdit& edit, const QTextBlock& block) {
  const QRectF rect = blockRect(edit, block);
  // A block with an empty rectangle counts as not visible, so revealBlock() goes on to scroll.
  if (rect.isEmpty()) return false;
  const int top = edit.verticalScrollBar()->value();
  const int height = edit.viewport()->height();
  return rect.top() >= top && rect.bottom() <= top + height;
}

bool EditorViewport::revealBlock(QTextEdit& edit, EditorController& controller, const std::string& blockUid,
                                 bool flash, bool force, double alignment,
                                 std::optional<std::pair<int, int>> range) {
  const auto id = controller.nodeForBlockId(blockUid);
  if (!id) return false;
  // Flashing comes before the visibility check, so a block already in view flashes too.
  if (flash) controller.flashBlock(blockUid, range);
  const QTextBlock block = controller.document().blockOf(*id);
  if (!force && isFullyVisible(edit, block)) return true;
  const QRectF rect = blockRect(edit, block);
  // With a block top of 1000, a height of 600 and alignment 0.25 the target is 850. A top of 100
  // gives -50, raised to 0 below.
  const int target = int(rect.top() - alignment * edit.viewport()->height());
  edit.verticalScrollBar()->setValue(std::max(0, target));
  return true;
}

}  // namespace vellumo
