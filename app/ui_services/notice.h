// Notices: the short messages (toasts) that tell the user what happened.
//
// A NoticeSink shows them; the desktop one is the NoticeCenter over the
// desktop kit's toasts (ui/notice_center.h). Screens and action services
// reach it through an ActionHost, which drops notices for views that are
// gone.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <string>

class QObject;

namespace vellumo {

enum class NoticeKind { info, success, error };
// "NoticeKind." followed by the value's name.
std::string toString(NoticeKind kind);

// What the notice's button does (the kit labels it "Undo"); empty for none.
using NoticeAction = std::function<void()>;

class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  // Shows `text` over the window of `context` (which must be alive) and
  // answers the notice's id.
  virtual int push(QObject* context, const QString& text, NoticeKind kind, NoticeAction action) = 0;
};

// A title and a hint as one notice text: joined with ". ".
QString noticeText(const QString& title, const QString& hint);

}  // namespace vellumo
