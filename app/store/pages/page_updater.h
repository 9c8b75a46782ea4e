// PageUpdater: a change of a page's header values (icon, cover) the page
// screen asks for.
#pragma once

#include <QCoroTask>

#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class UnitOfWork;

class PageUpdater {
 public:
  // Borrows both, which must outlive this object.
  PageUpdater(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  PageUpdater(const PageUpdater&) = delete;
  PageUpdater& operator=(const PageUpdater&) = delete;

  // One "pages" unit: the stored page with the changes applied, saved and
  // answered. "missing" when the page does not exist.
  QCoro::Task<Page> call(std::string pageUid, Page::Changes changes);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
