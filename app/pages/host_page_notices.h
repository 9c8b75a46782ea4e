// The program's ends of the page actions: their notices go to the window's
// notice center through the action host, with the undo as the notice's
// action; "Copy link" writes the system clipboard.
#pragma once

#include "pages/page_notice.h"

namespace vellumo {

class ActionHost;

class HostPageNotices final : public PageNoticeSink {
 public:
  // Borrows `host`, which must outlive this object.
  explicit HostPageNotices(ActionHost& host) : host_(host) {}
  HostPageNotices(const HostPageNotices&) = delete;
  HostPageNotices& operator=(const HostPageNotices&) = delete;
  void show(QObject* view, PageNotice notice) override;

 private:
  ActionHost& host_;
};

class SystemTextClipboard final : public TextClipboard {
 public:
  void setText(const std::string& text) override;
};

}  // namespace vellumo
