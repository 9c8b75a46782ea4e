// PageNotice: what a page action tells the user when it is done, and where
// it goes. The app root shows it for 5 s; its undo is offered as the
// notice's action.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <string>

namespace vellumo {

enum class PageNoticeKind { info, success, error };

struct PageNotice {
  std::string text;
  PageNoticeKind kind = PageNoticeKind::info;
  // None: the notice has no action. Guarded: answers false after a failure,
  // which has shown the generic error notice.
  std::function<QCoro::Task<bool>()> undo;
};

class PageNoticeSink {
 public:
  virtual ~PageNoticeSink() = default;
  // Shows `notice` for `view`, which still exists.
  virtual void show(QObject* view, PageNotice notice) = 0;
};

// Where "Copy link" puts its text; the app root's is the system clipboard.
class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  virtual void setText(const std::string& text) = 0;
};

}  // namespace vellumo
