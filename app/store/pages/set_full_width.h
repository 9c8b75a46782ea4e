// SetFullWidth: whether a page is shown at the full width of its pane.
#pragma once

#include <QCoroTask>

#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class UnitOfWork;

class SetFullWidth {
 public:
  // Borrows both, which must outlive this object.
  SetFullWidth(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  SetFullWidth(const SetFullWidth&) = delete;
  SetFullWidth& operator=(const SetFullWidth&) = delete;

  // One "pages" unit. The same value as stored comes back unchanged and
  // nothing is written. "missing": the page is gone; "collection": the page
  // is a collection, which has no width of its own.
  QCoro::Task<Page> call(bool fullWidth, std::string pageUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
