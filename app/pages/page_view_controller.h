// PageViewController: the state holder of an open page, for the events of
// the page screen that write or recount: a new title and a recount of the
// pages linking here.
//
// Made for a page uid with the database to watch, it starts loading and,
// once started, follows the page's row: ready with each row (the ancestors
// read again when the parent changed), not found while the row is gone.
// The first row that is not in the trash records the visit, once per
// holder: a page opened from the trash counts as visited when it is
// restored while still shown.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/state_holder.h"
#include "store/engine/watched_query.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class PageReader;
class PageUpdater;
class RecordPageVisit;
class RenamePage;

enum class PageViewStatus { loading, ready, notFound };

struct PageViewState {
  Page page;
  std::int64_t linkingPages = 0;
  int errors = 0;  // failed writes the screen may tell about
  PageViewStatus status = PageViewStatus::ready;
  std::vector<Page> ancestors;  // root first
  friend bool operator==(const PageViewState&, const PageViewState&) = default;
};

// The title field's text to keep; the same text as the page's title writes
// nothing, and a failed rename only raises the error counter.
struct RenamePageRequested {
  std::string text;
};
// Read the number of distinct other pages linking here again; a failed read
// keeps the old number and is logged under "page_view".
struct LinkingPagesRecount {};
// Starts following the page's row (once; without a database nothing).
struct PageViewStarted {};
// A new icon value or cover value for the page (none removes it); a failed
// write only raises the error counter.
struct SetPageIcon {
  std::optional<std::string> icon;
};
struct SetPageCoverValue {
  std::optional<std::string> cover;
};

class PageViewController : public StateHolder<PageViewState> {
 public:
  // Borrows both, which must outlive this object; the page is shown as
  // given and not followed.
  PageViewController(Page page, RenamePage& rename, PageReader& reader);
  // Borrows all three; loading until the first row of the page arrives.
  PageViewController(std::string pageUid, RenamePage& rename, PageReader& reader, AppDatabase& database);

  const std::string& pageUid() const { return state().page.uid; }

  QCoro::Task<void> send(RenamePageRequested event);
  QCoro::Task<void> send(LinkingPagesRecount event);
  void send(PageViewStarted event);
  // Without an updater these write nothing.
  QCoro::Task<void> send(SetPageIcon event);
  QCoro::Task<void> send(SetPageCoverValue event);
  // Borrowed; must outlive this object.
  void setUpdater(PageUpdater& updater) { updater_ = &updater; }
  // Borrowed; must outlive this object. Without it no visit is recorded.
  void setVisits(RecordPageVisit& visits) { visits_ = &visits; }

 private:
  void onRow(std::optional<Page> row);
  QCoro::Task<void> readAncestors(Page page, int generation);
  QCoro::Task<void> update(Page::Changes changes);

  RenamePage& rename_;
  PageReader& reader_;
  AppDatabase* database_ = nullptr;
  PageUpdater* updater_ = nullptr;
  RecordPageVisit* visits_ = nullptr;
  bool visitRecorded_ = false;
  WatchSubscription watch_;
  std::optional<std::string> lastParentUid_;
  int ancestorReads_ = 0;
};

}  // namespace vellumo
