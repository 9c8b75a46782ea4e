/*
 * Turns on glyph caching for the layouts of the shown blocks, walking forward from the first block
 * that reaches the visible top.
 */
#include "editor/ui/shown_glyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QTextLayout>

#include "editor/ui/layout_pacer.h"

namespace vellumo {

void ShownGlyphs::keep(const QTextDocument& document, const QRectF& visible) {
  const QAbstractTextDocumentLayout* layout = document.documentLayout();
  for (QTextBlock block = LayoutPacer::firstBlockReaching(document, visible.top()); block.isValid();
       block = block.next()) {
    if (!block.isVisible() || block.layout() == nullptr) continue;
    // Blocks follow each other downwards, so the first one starting below ends the walk.
    if (layout->blockBoundingRect(block).top() > visible.bottom()) break;
    block.layout()->setCacheEnabled(true);
  }
}

}  // namespace vellumo
