// ShownGlyphs: which blocks keep their shaped glyphs after layout.
//
// A laid-out block that keeps its glyphs paints again without shaping its
// text, at about thirty bytes per character. Only blocks that were shown
// keep them: a block laid out but never painted (the rest of a long page, a
// paste far below the window) drops them as Qt's layout ends, so a large
// paste or page costs the text and its lines, not its glyphs.
#pragma once

#include <QRectF>
#include <QTextDocument>

namespace vellumo {

struct ShownGlyphs {
  // The blocks reaching into `visible` (document coordinates) keep their
  // glyphs from their next painting on.
  static void keep(const QTextDocument& document, const QRectF& visible);
};

}  // namespace vellumo
