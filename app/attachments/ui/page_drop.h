// Files dropped on a page's body: the block under the drop point becomes
// the anchor, and the dropped files (folders left out) are imported after
// it in the order they were dropped.
#pragma once

#include <QCoroTask>
#include <QPoint>

#include <optional>

#include "editor/document/block_records.h"

class QMimeData;
class QTextEdit;

namespace vellumo {

class EditorController;
class PageAttachmentImporter;

namespace PageDrop {
// The block nearest to `viewportPoint` of the editor's view (its horizontal
// position held inside the view), or none.
std::optional<BlockDraft> draftAtPoint(QTextEdit& view, EditorController& editor, QPoint viewportPoint);
// Imports the local files of `data` after the block under the point;
// nothing on a read-only page. Answers how many were imported.
QCoro::Task<int> dropFiles(PageAttachmentImporter& importer, QTextEdit& view, const QMimeData& data,
                           QPoint viewportPoint);
}  // namespace PageDrop

}  // namespace vellumo
