// PageStyler: lays each block out in the stylesheet's fonts and colours.
//
// The formats it gives a block are layout formats only (QTextLayout's
// additional formats, as a highlighter sets them), never part of the
// document, its undo history or the saved blocks. An edit restyles the
// blocks it touched; a new stylesheet restyles every block and starts Qt's
// incremental layout again, so opening or re-theming a 5,000-block page lays
// out its first screen at once and the rest in the background. The formats
// of one stylesheet are made once per stored format and block look.
//
// A block of very many runs is written with its runs' looks in the document
// (see RunLooks) and then needs no layout format, except for the runs whose
// written look no longer holds.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextDocument>

#include <utility>

#include "editor/document/run_looks.h"
#include "editor/view/page_stylesheet.h"

namespace vellumo {

class PageStyler final : public QObject, public RunLooks {
  Q_OBJECT

 public:
  // Follows the edits of `document` (a document that goes is let go); call
  // styleAll once whatever lays objects out is in place.
  PageStyler(QTextDocument& document, PageStylesheet stylesheet);
  ~PageStyler() override;

  const PageStylesheet& stylesheet() const { return stylesheet_; }
  // Restyles every block when the key differs; false when it was the same.
  // `laidOutTo` as for styleAll.
  bool setStylesheet(PageStylesheet stylesheet, qreal laidOutTo = 0);
  // Gives the layout's formats of one block again from the stylesheet.
  void styleBlock(const QTextBlock& block) const;
  // `first` and every block after it: blocks just appended, styled before
  // the layout first sees them.
  void styleFrom(QTextBlock first) const;
  // Every block, then the layout starts again incrementally, laying out at
  // once only the blocks down to `laidOutTo` (the bottom of what is shown).
  void styleAll(qreal laidOutTo = 0);

  QTextCharFormat looked(const QTextBlock& block, const QTextCharFormat& stored) override;

 private:
  void onContentsChange(int position, int removed, int added);

  // What of a stored format the stylesheet reads, in one block look: runs
  // that differ only in what never shows (a link's address, a mention's
  // page) share one format, so a page of 5,000 links makes a handful.
  struct RunLook {
    QString styleKey;
    int marks = 0;
    bool anchor = false;
    QString highlight;
    bool operator==(const RunLook&) const = default;
    friend size_t qHash(const RunLook& look, size_t seed = 0) {
      return qHashMulti(seed, look.styleKey, look.marks, look.anchor, look.highlight);
    }
  };

  // How a stored format of the document looks in a block look: the
  // stylesheet's format, the same with every property it leaves unset
  // given its plain value (laid over a look written before, it leaves
  // nothing of that), and the stamp a run written with it carries.
  struct Look {
    QTextCharFormat format;
    QTextCharFormat whole;
    int stamp = 0;
  };
  // Made on first use (`block` has the look `styleKey`).
  const Look& lookOf(const QTextCharFormat& stored, const QTextBlock& block, const QString& styleKey) const;

  QPointer<QTextDocument> document_;
  PageStylesheet stylesheet_;
  mutable QHash<RunLook, Look> runFormats_;
  bool styling_ = false;
};

}  // namespace vellumo
