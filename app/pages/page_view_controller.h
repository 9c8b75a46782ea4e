// PageViewController: the state holder of an open page, for the events of
// the page screen that write or recount: a new title and a recount of the
// pages linking here.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <string>

#include "platform/state_holder.h"
#include "store/pages/page.h"

namespace vellumo {

class PageReader;
class RenamePage;

struct PageViewState {
  Page page;
  std::int64_t linkingPages = 0;
  int errors = 0;  // failed writes the screen may tell about
  friend bool operator==(const PageViewState&, const PageViewState&) = default;
};

// The title field's text to keep; the same text as the page's title writes
// nothing, and a failed rename only raises the error counter.
struct PageTitleEdited {
  std::string text;
};
// Read the number of distinct other pages linking here again; a failed read
// keeps the old number and is logged under "page_view".
struct LinkingPagesRecount {};

class PageViewController : public StateHolder<PageViewState> {
 public:
  // Borrows both, which must outlive this object.
  PageViewController(Page page, RenamePage& rename, PageReader& reader);

  QCoro::Task<void> send(PageTitleEdited event);
  QCoro::Task<void> send(LinkingPagesRecount event);

 private:
  RenamePage& rename_;
  PageReader& reader_;
};

}  // namespace vellumo
