// MovePage: a page to another parent or another place among its siblings.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class SqlSession;
class UnitOfWork;

struct MoveTarget {
  std::optional<std::string> newParentUid;  // none: the top level
  std::string pageUid;
  std::optional<std::string> afterUid;  // the sibling to follow
  bool atEnd = false;                   // after the last sibling
  std::optional<std::string> sortKey;   // used unchanged when given (an undo)
};

class MovePage {
 public:
  // Borrows both, which must outlive this object.
  MovePage(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  MovePage(const MovePage&) = delete;
  MovePage& operator=(const MovePage&) = delete;

  // One "pages" unit; answers the stored page. The key: the given one, else
  // after the last sibling (atEnd), else right after `afterUid`, else first.
  // Archive state follows the new place: under an archived parent the page
  // and its unarchived descendants join the parent's group; out from under
  // it, a page that is not its own archive root leaves that group with the
  // descendants of the same group. Failures, checked in this order:
  // "missing", "into_itself" (the page itself or a descendant as parent,
  // before the parent is looked up), "parent_missing", "into_collection",
  // "entry" (an entry leaving its collection).
  QCoro::Task<Page> call(MoveTarget target);
  Page write(SqlSession& session, const MoveTarget& target) const;

 private:
  std::string keyFor(SqlSession& session, const MoveTarget& target) const;

  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
