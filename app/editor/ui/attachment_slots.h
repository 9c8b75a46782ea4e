// AttachmentSlots: the image and file blocks of the page editor view shown
// by their own widgets, one per block, each placed over its block's slot.
//
// A view is made through the factory when its block appears (and again when
// the block's file or type changes), moved with the layout and the scroll
// position, and dropped with its block. The slot is as tall as its view at
// the slot's width, so the blocks below make room for it. Only the first
// placing walks the whole page; later ones look at the blocks that changed
// since and follow the other views by their cursors, so a keystroke costs
// the same on a long page as on a short one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>
#include <string>
#include <unordered_map>

#include "editor/document/attachment_block_input.h"

class QTextEdit;

namespace vellumo {

class AttachmentSlots final : public QObject {
 public:
  // Borrows `view`, which must outlive this object; `inset` is the space
  // kept above the view inside its slot.
  AttachmentSlots(QTextEdit& view, AttachmentBlockFactory factory, qreal inset);
  ~AttachmentSlots() override;

  // The height a block's slot takes: its view's, once it has one.
  std::optional<qreal> heightOf(const QTextBlock& block) const;
  // Makes, places and drops the views now; normally run once the layout
  // has settled after a change.
  void place();
  // The blocks from `first` to the end came in without the document's
  // signals (the later parts of a long page): the next placing looks at them.
  void appended(const QTextBlock& first);
  // The blocks the last placing looked at for new or changed slots.
  int lastLookedAt() const { return lastLookedAt_; }
  QWidget* viewOf(const std::string& blockUid) const;
  std::size_t count() const { return views_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shown {
    QPointer<QWidget> view;
    std::string key;  // type, file and alternative text it was made for
    int height = 0;
    QTextCursor at;   // follows its block through edits
  };
  void schedulePlace();
  // The document changed from `from` to `from + added`: those blocks are
  // looked at again by the next placing.
  void noteChange(int from, int added);
  // Makes or renews the view of the slot `block`.
  void take(const QTextBlock& block);
  // Drops the views whose blocks went or are no longer slots of theirs.
  void dropStale();
  // Places the views again at their blocks without a walk over the page's
  // blocks (a scroll moves no block).
  void follow();
  bool placeOne(const QTextBlock& block, const QPoint& offset, Shown& shown);
  QPoint scrolled() const;

  QTextEdit& view_;
  AttachmentBlockFactory factory_;
  qreal inset_;
  std::unordered_map<std::string, Shown> views_;
  bool pending_ = false;
  bool walkAll_ = true;
  // The changed part not looked at yet; both cursors follow later edits.
  std::optional<QTextCursor> changedFrom_;
  std::optional<QTextCursor> changedTo_;
  int lastLookedAt_ = 0;
};

}  // namespace vellumo
