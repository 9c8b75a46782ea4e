// LazyRelayout: changes that touch the look of the whole page (the root
// frame's top margin, the layout formats of every block) without a
// synchronous layout of every block.
//
// Qt lays a document out again at once, block by block, for any change that
// spans it; only a new page size starts its incremental layout, which lays
// out what is asked for now and the rest in the background. The change runs
// while the layout has no page size, then the old size is given back, and
// the blocks down to `laidOutTo` (the bottom of what is shown) are laid out
// before anything is painted, so a scrolled view keeps its place.
//
// The document's and the layout's signals stay quiet meanwhile: such a
// change is no edit, and whoever follows the edits (the change tracker, the
// styler) has nothing to compare. The caller repaints what shows the
// document; the layout reports its new size as its background passes run.
#pragma once

#include <functional>

#include <QTextDocument>

namespace vellumo {

struct LazyRelayout {
  // Runs `change`, which must leave the text and the blocks' formats as
  // they were.
  static void run(QTextDocument& document, const std::function<void()>& change, qreal laidOutTo = 0);
};

}  // namespace vellumo
