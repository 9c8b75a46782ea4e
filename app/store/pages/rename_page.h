// RenamePage: a new title for a page.
#pragma once

#include <QCoroTask>

#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class UnitOfWork;

class RenamePage {
 public:
  // Borrows both, which must outlive this object.
  RenamePage(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  RenamePage(const RenamePage&) = delete;
  RenamePage& operator=(const RenamePage&) = delete;

  // One "pages" unit: the page saved with the normalised title; only title,
  // updatedAt and the stamp change (a rename is no content edit).
  // "missing" when the page does not exist.
  QCoro::Task<Page> call(std::string title, std::string pageUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
