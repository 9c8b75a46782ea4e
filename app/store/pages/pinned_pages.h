// Pinned pages: pinning, unpinning and the order of the pinned list.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class UnitOfWork;

class SetPinned {
 public:
  // Borrows both, which must outlive this object.
  SetPinned(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  SetPinned(const SetPinned&) = delete;
  SetPinned& operator=(const SetPinned&) = delete;

  // One "pages" unit. Pinning gives a favourite key after every existing
  // one; unpinning clears it. A page already in the asked state comes back
  // unchanged and nothing is written. "missing" when the page is gone.
  QCoro::Task<Page> call(bool pinned, std::string pageUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

class ReorderPinnedPages {
 public:
  // Borrows both, which must outlive this object.
  ReorderPinnedPages(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  ReorderPinnedPages(const ReorderPinnedPages&) = delete;
  ReorderPinnedPages& operator=(const ReorderPinnedPages&) = delete;

  // One "pages" unit: the listed pages that exist and are pinned get the
  // keys "a0", "a1", … in the given order and are all saved; pinned pages
  // left out keep their keys.
  QCoro::Task<void> call(std::vector<std::string> orderedUids);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
