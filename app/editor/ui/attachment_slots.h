// AttachmentSlots: the image and file blocks of the page editor view shown
// by their own widgets, one per block, each placed over its block's slot.
//
// A view is made through the factory when its block appears (and again when
// the block's file or type changes), moved with the layout and the scroll
// position, and dropped with its block. The slot is as tall as its view at
// the slot's width, so the blocks below make room for it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>
#include <string>
#include <unordered_map>

#include "attachments/ui/attachment_block_view.h"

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
};

}  // namespace vellumo
