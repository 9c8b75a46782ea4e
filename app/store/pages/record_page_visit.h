// RecordPageVisit: keeps the last time each page was opened, the rows the
// recent-pages lists read.
#pragma once

#include <QCoroTask>

#include <string>

namespace vellumo {

class PageRepository;
class UnitOfWork;

class RecordPageVisit {
 public:
  // Borrows both, which must outlive this object; the time is the page
  // repository's clock.
  RecordPageVisit(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  RecordPageVisit(const RecordPageVisit&) = delete;
  RecordPageVisit& operator=(const RecordPageVisit&) = delete;

  // Stores now as the page's visit time, replacing an earlier one. A failure
  // is logged under "pages" and goes no further: a visit that was not kept
  // must never stop a page from opening.
  QCoro::Task<void> call(std::string pageUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
