// PlacePages: a new order for some siblings (moving a page up or down).
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace vellumo {

class PageRepository;
class UnitOfWork;

class PlacePages {
 public:
  // Borrows both, which must outlive this object.
  PlacePages(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  PlacePages(const PlacePages&) = delete;
  PlacePages& operator=(const PlacePages&) = delete;

  // One "pages" unit. The listed children of `parentUid` (trashed ones
  // count) take, in the given order, the slots the listed ones held; the
  // others keep their slots. The whole run is renumbered "a0", "a1", …, and
  // only pages whose key changes are saved. Unknown uids are ignored.
  QCoro::Task<void> call(std::optional<std::string> parentUid, std::vector<std::string> orderedUids);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
