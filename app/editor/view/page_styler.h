// PageStyler: lays each block out in the stylesheet's fonts and colours.
//
// The formats it gives a block are layout formats only (QTextLayout's
// additional formats, as a highlighter sets them), never part of the
// document, its undo history or the saved blocks. An edit restyles the
// blocks it touched; a new stylesheet restyles every block and dirties the
// layout once, so opening or re-theming a 5,000-block page costs one
// incremental layout rather than one per block.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextDocument>

#include "editor/view/page_stylesheet.h"

namespace vellumo {

class PageStyler final : public QObject {
  Q_OBJECT

 public:
  // Follows the edits of `document` (a document that goes is let go); call
  // styleAll once whatever lays objects out is in place.
  PageStyler(QTextDocument& document, PageStylesheet stylesheet);
  ~PageStyler() override;

  const PageStylesheet& stylesheet() const { return stylesheet_; }
  // Restyles every block when the key differs; false when it was the same.
  bool setStylesheet(PageStylesheet stylesheet);
  // Gives the layout's formats of one block again from the stylesheet.
  void styleBlock(const QTextBlock& block) const;
  // Every block, then one dirtying of the whole layout.
  void styleAll();

 private:
  void onContentsChange(int position, int removed, int added);

  QPointer<QTextDocument> document_;
  PageStylesheet stylesheet_;
  bool styling_ = false;
};

}  // namespace vellumo
