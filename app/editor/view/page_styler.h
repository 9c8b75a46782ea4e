// PageStyler: lays each block out in the stylesheet's fonts and colours.
//
// A highlighter over the page document: the formats it gives a block are
// layout formats only, never part of the document, its undo history or the
// saved blocks. Qt runs it for the blocks an edit touched, so a keystroke
// restyles one block, and a new stylesheet restyles the page once.
#pragma once

#include <memory>

#include <QSyntaxHighlighter>

#include "editor/view/page_stylesheet.h"

namespace vellumo {

class PageStyler final : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // Attaches to `document`, which must outlive the styler's use.
  PageStyler(QTextDocument& document, PageStylesheet stylesheet);

  const PageStylesheet& stylesheet() const { return stylesheet_; }
  // Restyles every block when the key differs; false when it was the same.
  bool setStylesheet(PageStylesheet stylesheet);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  PageStylesheet stylesheet_;
};

}  // namespace vellumo
