#include "pages/page_view_controller.h"

#include "diagnostics/diagnostic_log.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"
#include "store/write/app_failure.h"

namespace vellumo {

PageViewController::PageViewController(Page page, RenamePage& rename, PageReader& reader)
    : StateHolder(PageViewState{.page = std::move(page)}), rename_(rename), reader_(reader) {}

QCoro::Task<void> PageViewController::send(PageTitleEdited event) {
  if (event.text == state().page.title) co_return;
  const std::string uid = state().page.uid;
  PageViewState next;
  try {
    Page renamed = co_await scope().await([&] { return rename_.call(event.text, uid); });
    next = state();
    next.page = std::move(renamed);
  } catch (const AppFailure&) {
    next = state();
    ++next.errors;
  }
  setState(std::move(next));
}

QCoro::Task<void> PageViewController::send(LinkingPagesRecount) {
  const std::string uid = state().page.uid;
  try {
    const std::int64_t count = co_await scope().await([&] { return reader_.linkingPageCount(uid); });
    PageViewState next = state();
    next.linkingPages = count;
    setState(std::move(next));
  } catch (const std::exception& error) {
    DiagnosticLog::record("page_view", error);
  }
}

}  // namespace vellumo
