#include "pages/page_title_saver.h"

#include "pages/page_view_controller.h"
#include "platform/detached_task.h"
#include "platform/timer_source.h"
#include "store/write/app_failure.h"
#include "store/pages/rename_page.h"

namespace vellumo {
namespace {

constexpr const char* kArea = "page_view";

// After the screen is gone nobody can show a failure; the title simply
// stays as it was.
QCoro::Task<void> renameQuietly(RenamePage& rename, std::string text, std::string pageUid) {
  try {
    auto task = rename.call(std::move(text), std::move(pageUid));
    co_await std::move(task);
  } catch (const AppFailure&) {
  }
}

}  // namespace

PageTitleSaver::PageTitleSaver(TimerSource& timers, PageViewController& holder, RenamePage& rename,
                               std::string pageUid, std::function<void(const std::string&)> onShownTitle)
    : timers_(timers),
      holder_(holder),
      rename_(rename),
      pageUid_(std::move(pageUid)),
      onShownTitle_(std::move(onShownTitle)) {}

PageTitleSaver::~PageTitleSaver() { dispose(); }

void PageTitleSaver::changed(std::string text) {
  if (!mounted_) return;
  if (text != lastSeen_) {
    lastSeen_ = text;
    if (onShownTitle_) onShownTitle_(text);
  }
  pending_ = std::move(text);
  timer_ = timers_.start(kSaveDelay, [this] { flush(); });
}

void PageTitleSaver::dispose() {
  mounted_ = false;
  flush();
}

void PageTitleSaver::flush() {
  timer_.reset();
  if (!pending_) return;
  std::string text = std::move(*pending_);
  pending_.reset();
  if (mounted_) {
    startDetached(holder_.title(std::move(text)), kArea);
  } else {
    startDetached(renameQuietly(rename_, std::move(text), pageUid_), kArea);
  }
}

}  // namespace vellumo
