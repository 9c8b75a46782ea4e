// ArchivePages: archiving a page with its subtree as one group, and
// unarchiving a whole group.
#pragma once

#include <QCoroTask>

#include <string>

namespace vellumo {

class PageRepository;
class UnitOfWork;

class ArchivePages {
 public:
  // Borrows both, which must outlive this object.
  ArchivePages(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  ArchivePages(const ArchivePages&) = delete;
  ArchivePages& operator=(const ArchivePages&) = delete;

  // One "pages" unit: the page and every descendant not yet archived get
  // one archive time and the page as their root; pages archived earlier
  // keep their own group. An unknown uid writes nothing.
  QCoro::Task<void> archive(std::string uid);
  // One "pages" unit: every page of the group loses its archive marks.
  QCoro::Task<void> unarchive(std::string rootUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
