#include "pages/page_title_saver.h"

#include <QScopeGuard>

#include "pages/page_view_controller.h"
#include "platform/detached_task.h"
#include "platform/timer_source.h"
#include "store/pages/rename_page.h"
#include "store/write/app_failure.h"

namespace vellumo {
namespace {

constexpr const char* kArea = "page_view";

// After the screen is gone nobody can show a failure; the title simply
// stays as it was. Owns its values: it outlives the saver.
QCoro::Task<void> renameQuietly(RenamePage& rename, std::string text, std::string pageUid,
                                [[maybe_unused]] std::shared_ptr<void> held) {
  try {
    auto task = rename.call(std::move(text), std::move(pageUid));
    co_await std::move(task);
  } catch (const AppFailure&) {
  }
}

// A rename through the page's state holder, counted in `saving` from its
// start to its end, however it ends (the frame may also be dropped with
// the saver's scope).
QCoro::Task<void> renameCounted(PageViewController& holder, std::string text, std::shared_ptr<int> saving) {
  ++*saving;
  const auto ended = qScopeGuard([saving] { --*saving; });
  auto task = holder.send(RenamePageRequested{std::move(text)});
  co_await std::move(task);
}

}  // namespace

PageTitleSaver::PageTitleSaver(TimerSource& timers, PageViewController& holder, RenamePage& rename,
                               std::string pageUid)
    : timers_(timers), holder_(holder), rename_(rename), pageUid_(std::move(pageUid)) {}

PageTitleSaver::~PageTitleSaver() { send(TitleDisposed{}); }

void PageTitleSaver::send(TitleChanged event) {
  if (!mounted_) return;
  pending_ = event.text;
  timer_ = timers_.start(kSaveDelay, [this] { flush(); });
  setState({.shownTitle = std::move(event.text), .pending = true});
}

void PageTitleSaver::send(TitleDisposed) {
  mounted_ = false;
  flush();
}

void PageTitleSaver::flush() {
  timer_.reset();
  if (!pending_) return;
  std::string text = std::move(*pending_);
  pending_.reset();
  if (mounted_) {
    // The holder guards its own await; the saver only starts it.
    scope().start(renameCounted(holder_, std::move(text), saving_), kArea);
  } else {
    startDetached(renameQuietly(rename_, std::move(text), pageUid_, held_), kArea);
  }
  // After disposal nobody listens for the screen any more.
  if (mounted_) setState({.shownTitle = state().shownTitle, .pending = false});
}

}  // namespace vellumo
