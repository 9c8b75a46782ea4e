// ScrollTopRoom: room above a text field's document that is not part of
// the document.
//
// The page header sits over the document's top margin; Qt records every
// change of that margin as an undo step. Once the page has an edit history
// the margin stays as it is and a change of the header's height becomes
// room above the document instead: the vertical scroll bar starts that far
// below (or above) zero, so the document is drawn, hit and scrolled as if
// its margin had changed, and nothing enters the history.
#pragma once

#include <QObject>

class QTextEdit;

namespace vellumo {

class ScrollTopRoom final : public QObject {
  Q_OBJECT

 public:
  explicit ScrollTopRoom(QTextEdit& edit);

  int room() const { return room_; }
  // New room (negative takes some of the margin away); what is shown moves
  // down by the growth, as with a taller margin.
  void setRoom(int room);

 private:
  void fixRange();

  QTextEdit& edit_;
  int room_ = 0;
  bool fixing_ = false;
};

}  // namespace vellumo
