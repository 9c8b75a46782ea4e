// BaseDirection: tells Qt that a page holds left-to-right text only, while
// it does.
//
// Qt works out each block's direction from its text whenever it lays the
// block out or only moves it, which after an edit is every block below it:
// the search for the block's first letter goes through the document's
// pieces and its text, spread over memory, and costs a long page more than
// the edit itself. On a page without a right-to-left letter every block is
// left to right, so while that holds the document's default direction says
// so and Qt reads no text for it. The first right-to-left letter that comes
// (typed, pasted, brought back by undo, or in a part of the page appended
// later) gives the choice back to Qt before the layout sees that letter;
// nothing laid out before had one, so nothing is laid out again.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QTextDocument>

namespace vellumo {

class BaseDirection final {
 public:
  // Borrows `document`, which must outlive this object; call before the
  // document is first laid out.
  explicit BaseDirection(QTextDocument& document);
  ~BaseDirection();
  BaseDirection(const BaseDirection&) = delete;
  BaseDirection& operator=(const BaseDirection&) = delete;

  // Text that came while the document's signals were blocked.
  void arrived(int position, int length);
  // Whether `text` has a letter written right to left.
  static bool hasRightToLeft(const QString& text);

 private:
  void giveBack();

  QTextDocument& document_;
  bool leftToRightOnly_ = false;
  QMetaObject::Connection connection_;
};

}  // namespace vellumo
