#include "pages/page_view_controller.h"

#include "diagnostics/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "store/write/app_failure.h"
#include "store/pages/linking_pages.h"
#include "store/pages/rename_page.h"

namespace vellumo {

PageViewController::PageViewController(Page page, RenamePage& rename, AppDatabase& database,
                                       std::function<void(const PageViewState&)> onState)
    : state_{.page = std::move(page)}, rename_(rename), database_(database), onState_(std::move(onState)) {}

void PageViewController::publish() {
  if (onState_) onState_(state_);
}

QCoro::Task<void> PageViewController::title(std::string text) {
  if (text == state_.page.title) co_return;
  try {
    auto task = rename_.call(text, state_.page.uid);
    state_.page = co_await std::move(task);
  } catch (const AppFailure&) {
    ++state_.errors;
  }
  publish();
}

QCoro::Task<void> PageViewController::recount() {
  const std::string uid = state_.page.uid;
  try {
    auto task = database_.run([uid](SqlSession& session) { return LinkingPages::count(session, uid); });
    state_.linkingPages = co_await std::move(task);
  } catch (const std::exception& error) {
    DiagnosticLog::record("page_view", error);
  }
  publish();
}

}  // namespace vellumo
