// PageTrash: moving a page with its subtree to the trash as one group, and
// restoring a whole group.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class UnitOfWork;

// The restored root page as stored, or none when the root was not among the
// restored pages.
using RestoredPage = std::optional<Page>;

class PageTrash {
 public:
  // Borrows both, which must outlive this object.
  PageTrash(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  PageTrash(const PageTrash&) = delete;
  PageTrash& operator=(const PageTrash&) = delete;

  // One "trash" unit: the page and every descendant not yet trashed get one
  // trash time and the page as their root; pages trashed earlier keep their
  // own group; archive and pin marks stay. Answers the uid. An unknown uid
  // writes nothing.
  QCoro::Task<std::string> moveToTrash(std::string uid);
  // One "trash" unit: every page of the group leaves the trash. A root whose
  // parent is gone or lies in the trash under another root goes to the top
  // level after the last top-level page; an entry stays under its
  // collection whatever the collection's state.
  QCoro::Task<RestoredPage> call(std::string rootUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
