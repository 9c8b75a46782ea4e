#include "editor/ui/scroll_top_room.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextEdit>

namespace vellumo {

ScrollTopRoom::ScrollTopRoom(QTextEdit& edit) : QObject(&edit), edit_(edit) {
  // The text field sets its range from zero again whenever the document or
  // the viewport changes size; the range is put back before the value is
  // bound to it, so the view does not move.
  connect(edit.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (!fixing_ && room_ != 0) fixRange();
  });
}

void ScrollTopRoom::fixRange() {
  fixing_ = true;
  const QTextDocument* document = edit_.document();
  const int height = int(std::ceil(document->documentLayout()->documentSize().height()));
  edit_.verticalScrollBar()->setRange(-room_, std::max(-room_, height - edit_.viewport()->height()));
  fixing_ = false;
}

void ScrollTopRoom::setRoom(int room) {
  if (room == room_) return;
  QScrollBar* bar = edit_.verticalScrollBar();
  const int growth = room - room_;
  const int value = bar->value();
  room_ = room;
  fixRange();
  bar->setValue(value - growth);
}

}  // namespace vellumo
