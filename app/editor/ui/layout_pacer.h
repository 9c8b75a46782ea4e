// LayoutPacer: keeps the laid-out part of a long document just ahead of
// what is shown, so that no frame lays out much more than it shows.
//
// Qt lays a long document out in steps, and each step it takes is twice as
// long as the last one (up to 200,000 characters): a frame that finds the
// layout short of its bottom, a hit test below the laid-out part, or the
// layout's own background timer runs such a step at once, and soon one of
// them lays out thousands of blocks while the window waits. Asking for the
// box of the first block not laid out yet lays out from there to the
// layout's next check point (2,000 px further down) in a step as long as
// the last one, and makes the next one no longer. The pacer lays out that
// way down to what is shown before a frame, and takes the background
// timer's turns with one such step each.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

namespace vellumo {

class LayoutPacer final : public QObject {
 public:
  // Paces the background layout of `document` while this object lives.
  LayoutPacer(QTextDocument& document, QObject* parent);

  // The first visible block that has no layout yet (invalid when the whole
  // document is laid out); Qt lays a document out from its top, so the
  // blocks before it have theirs.
  static QTextBlock frontier(const QTextDocument& document);
  // The first shown block that reaches down to `y` or below, found by
  // halving the block numbers among the laid-out blocks only (asking for
  // the box of one further down would lay out everything down to it); the
  // first block not laid out yet when none of those reaches `y`.
  static QTextBlock firstBlockReaching(const QTextDocument& document, qreal y);
  // Lays out down to `bottom` (document coordinates) in small steps; does
  // nothing when that part is laid out already or the document has no page
  // size (it is not shown).
  static void keepAhead(QTextDocument& document, qreal bottom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One step from the first block not laid out yet; false when there is
  // none.
  static bool step(QTextDocument& document);

  QPointer<QTextDocument> document_;
};

}  // namespace vellumo
