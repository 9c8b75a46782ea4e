/*
 * Keeps the state of one page from two sources: rows of the watched query, which go through
 * onRow(), and the results of the writes and reads that the send() overloads start. Each of them
 * copies the current state, changes its own fields and sets it again. Coroutines take that copy
 * after their await, so that what arrived in the meantime is kept. Ancestor reads carry a
 * generation number, which lets a late result be recognized and dropped.
 */
#include "pages/page_view_controller.h"

#include "log/diagnostic_log.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_reader.h"
#include "store/pages/page_updater.h"
#include "store/pages/record_page_visit.h"
#include "store/pages/rename_page.h"
#include "store/write/app_failure.h"

namespace vellumo {
namespace {

constexpr const char* kPageViewArea = "page_view";

}  // namespace

// The status keeps its default, ready, and `database_` stays null, which turns PageViewStarted
// into a no-op.
PageViewController::PageViewController(Page page, RenamePage& rename, PageReader& reader)
    : StateHolder(PageViewState{.page = std::move(page)}), rename_(rename), reader_(reader) {}

PageViewController::PageViewController(std::string pageUid, RenamePage& rename, PageReader& reader,
                                       AppDatabase& database)
    : StateHolder(PageViewState{.page = Page{.uid = std::move(pageUid)}, .status = PageViewStatus::loading}),
      rename_(rename),
      reader_(reader),
      database_(&database) {}

void PageViewController::send(PageViewStarted) {
  if (database_ == nullptr || watch_.active()) return;
  watch_ = SidebarQueries::watchPage(*database_, state().page.uid,
                                     scope().bind([this](std::optional<Page> row) { onRow(std::move(row)); }));
}

void PageViewController::onRow(std::optional<Page> row) {
  if (!row) {
    // The not-found state keeps nothing of the page but its uid.
    ++ancestorReads_;
    lastParentUid_.reset();
    setState(PageViewState{.page = Page{.uid = state().page.uid}, .status = PageViewStatus::notFound});
    return;
  }
  if (visits_ != nullptr && !visitRecorded_ && !row->trashedAt) {
    // Set before the write starts, so a second row arriving while it runs does not record another
    // visit. A trashed row leaves the flag alone, so a later restored row can still count.
    visitRecorded_ = true;
    scope().start(visits_->call(row->uid), "pages");
  }
  // Compares with the last row, not with state().page, which a rename or an update may have
  // replaced since. A row with the same parent, such as one with just a new title, keeps the
  // ancestors already shown.
  const bool reread = state().status != PageViewStatus::ready || row->parentUid != lastParentUid_;
  lastParentUid_ = row->parentUid;
  PageViewState next = state();
  next.page = *row;
  next.status = PageViewStatus::ready;
  if (reread) {
    // Top-level pages have no ancestors to read.
    next.ancestors.clear();
    if (row->parentUid) scope().start(readAncestors(*row, ++ancestorReads_), kPageViewArea);
  }
  setState(std::move(next));
}

// `page` is taken by value because the coroutine goes on after the row in onRow() is gone.
QCoro::Task<void> PageViewController::readAncestors(Page page, int generation) {
  try {
    std::vector<Page> ancestors = co_await scope().await([&] { return reader_.ancestors(page); });
    // A newer row asked for a newer read, or the page went.
    if (generation != ancestorReads_ || state().status != PageViewStatus::ready) co_return;
    PageViewState next = state();
    next.ancestors = std::move(ancestors);
    setState(std::move(next));
  } catch (const std::exception& error) {
    DiagnosticLog::record(kPageViewArea, error);
  }
}

QCoro::Task<void> PageViewController::send(RenamePageRequested event) {
  if (event.text == state().page.title) co_return;
  // A copy, since the state this string lives in can be replaced while the rename is awaited.
  const std::string uid = state().page.uid;
  PageViewState next;
  try {
    Page renamed = co_await scope().await([&] { return rename_.call(event.text, uid); });
    next = state();
    next.page = std::move(renamed);
  } catch (const AppFailure&) {
    next = state();
    // A counter instead of a flag makes two failures in a row two different states.
    ++next.errors;
  }
  setState(std::move(next));
}

QCoro::Task<void> PageViewController::send(SetPageIcon event) {
  auto task = update(Page::Changes{.icon = std::move(event.icon)});
  co_await std::move(task);
}

QCoro::Task<void> PageViewController::send(SetPageCoverValue event) {
  auto task = update(Page::Changes{.cover = std::move(event.cover)});
  co_await std::move(task);
}

// Shared by the icon and cover events. The answer replaces the whole page, not just the changed
// field, while the ancestors, link count and status come from the state as it is after the await.
QCoro::Task<void> PageViewController::update(Page::Changes changes) {
  if (updater_ == nullptr) co_return;
  const std::string uid = state().page.uid;
  PageViewState next;
  try {
    Page updated = co_await scope().await([&] { return updater_->call(uid, changes); });
    next = state();
    next.page = std::move(updated);
  } catch (const AppFailure&) {
    next = state();
    ++next.errors;
  }
  setState(std::move(next));
}

// A failed read leaves `errors` alone, as that counts failed writes.
QCoro::Task<void> PageViewController::send(LinkingPagesRecount) {
  const std::string uid = state().page.uid;
  try {
    const std::int64_t count = co_await scope().await([&] { return reader_.linkingPageCount(uid); });
    PageViewState next = state();
    next.linkingPages = count;
    setState(std::move(next));
  } catch (const std::exception& error) {
    DiagnosticLog::record(kPageViewArea, error);
  }
}

}  // namespace vellumo
