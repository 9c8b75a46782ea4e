/*
 * Finds the block under a drop point and hands its uid, with the dropped local files, to the
 * importer. Without a block the import still runs, only with no anchor.
 */
#include "attachments/ui/page_drop.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

#include "attachments/sources/import_sources.h"
#include "attachments/sources/page_attachment_importer.h"
#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {

std::optional<BlockDraft> PageDrop::draftAtPoint(QTextEdit& view, EditorController& editor, QPoint viewportPoint) {
  const int width = std::max(1, view.viewport()->width());
  // A drop beside the text still finds its line: in a view 600 wide, x of -20 becomes 0 and 700
  // becomes 599.
  const QPoint held(std::clamp(viewportPoint.x(), 0, width - 1), viewportPoint.y());
  const QTextBlock block = view.cursorForPosition(held).block();
  if (!block.isValid()) return std::nullopt;
  const QString nodeId = DocumentNodes::idOf(block);
  if (nodeId.isEmpty()) return std::nullopt;
  return editor.draftForNodeId(nodeId);
}

QCoro::Task<int> PageDrop::dropFiles(PageAttachmentImporter& importer, QTextEdit& view, const QMimeData& data,
                                     QPoint viewportPoint) {
  const ImportScreen& screen = importer.screen();
  // An unset readOnly counts as writable. This function is no coroutine itself, so a small one
  // supplies the 0.
  if (screen.readOnly && screen.readOnly()) return []() -> QCoro::Task<int> { co_return 0; }();
  const std::optional<BlockDraft> anchor = draftAtPoint(view, importer.editor(), viewportPoint);
  return importer.importPaths(localFilesOf(data), anchor ? std::optional(anchor->uid) : std::nullopt);
}

}  // namespace vellumo
