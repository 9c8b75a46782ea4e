/*
 * Passes page notices to the action host and copied text to the system clipboard, translating
 * kinds, strings and undo into the receiving side's types.
 */
#include "pages/host_page_notices.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/detached_task.h"
#include "ui_services/action_host.h"

namespace vellumo {
namespace {

NoticeKind noticeKindOf(PageNoticeKind kind) {
  switch (kind) {
    case PageNoticeKind::success: return NoticeKind::success;
    case PageNoticeKind::error: return NoticeKind::error;
    case PageNoticeKind::info: break;
  }
  return NoticeKind::info;
}

// Takes the callable by value so that the coroutine frame owns it, with its captures, until the
// undo has finished; the bool result is dropped.
QCoro::Task<void> runUndo(std::function<QCoro::Task<bool>()> undo) {
  auto run = undo();
  co_await std::move(run);
}

}  // namespace

void HostPageNotices::show(QObject* view, PageNotice notice) {
  NoticeAction action;
  if (notice.undo) action = [undo = notice.undo] { startDetached(runUndo(undo), "pages"); };
  host_.notify(view, QString::fromStdString(notice.text), noticeKindOf(notice.kind), std::move(action));
}

void SystemTextClipboard::setText(const std::string& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace vellumo
