// Composer: the page document's selection and typing style.
//
// The selection is a QTextCursor on the document, so it follows edits. A
// view shows it and reports the user's moves through set(); the engine reads
// it and changes it through edit requests.
#pragma once

#include <functional>
#include <optional>

#include <QTextCharFormat>
#include <QTextCursor>

namespace vellumo {

class Composer {
 public:
  bool hasSelection() const { return cursor_.has_value(); }
  // The selection; a null cursor when there is none.
  QTextCursor cursor() const { return cursor_.value_or(QTextCursor()); }
  void set(const QTextCursor& cursor) {
    cursor_ = cursor;
    changed();
  }
  void clear() {
    cursor_.reset();
    changed();
  }
  const QTextCharFormat& typingStyle() const { return typingStyle_; }
  void setTypingStyle(const QTextCharFormat& format) {
    typingStyle_ = format;
    ++typingRevision_;
    changed();
  }
  // Rises with every setTypingStyle, so a view can tell a new typing style
  // from a moved selection.
  int typingRevision() const { return typingRevision_; }
  // Called after every change of selection or typing style.
  void onChange(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  void changed() {
    if (listener_) listener_();
  }
  std::optional<QTextCursor> cursor_;
  QTextCharFormat typingStyle_;
  int typingRevision_ = 0;
  std::function<void()> listener_;
};

}  // namespace vellumo
