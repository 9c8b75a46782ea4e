// CreatePage: a new plain page, at the top level or under a parent.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class SqlSession;
class UnitOfWork;

class CreatePage {
 public:
  // Borrows both, which must outlive this object.
  CreatePage(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  CreatePage(const CreatePage&) = delete;
  CreatePage& operator=(const CreatePage&) = delete;

  // One "pages" unit. The title is normalised (PageTitle::normalize); the
  // page goes after the parent's last child. Under a collection the page is
  // an entry of it; under an archived parent it joins the parent's archive
  // group. A missing or trashed parent: PageOpException "parent_missing".
  QCoro::Task<Page> call(std::optional<std::string> parentUid, std::string title = {});
  // The same inside the caller's unit of work on `session`.
  Page write(SqlSession& session, const std::optional<std::string>& parentUid, const std::string& title) const;

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
