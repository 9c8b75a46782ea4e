// PageViewController: the state holder of an open page, for the events of
// the page screen that write or recount: a new title and a recount of the
// pages linking here.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class RenamePage;

struct PageViewState {
  Page page;
  std::int64_t linkingPages = 0;
  int errors = 0;  // failed writes the screen may tell about
};

class PageViewController {
 public:
  // Borrows both, which must outlive this object. `onState` gets every new
  // state on the calling thread.
  PageViewController(Page page, RenamePage& rename, AppDatabase& database,
                     std::function<void(const PageViewState&)> onState = {});

  const PageViewState& state() const { return state_; }

  // Renames the page unless the text equals the title it holds; a failed
  // rename only raises the error counter.
  QCoro::Task<void> title(std::string text);
  // The number of distinct other pages linking here, read again; a failed
  // read keeps the old number and is logged under "page_view".
  QCoro::Task<void> recount();

 private:
  void publish();

  PageViewState state_;
  RenamePage& rename_;
  AppDatabase& database_;
  std::function<void(const PageViewState&)> onState_;
};

}  // namespace vellumo
