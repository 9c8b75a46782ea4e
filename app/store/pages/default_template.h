// DefaultTemplate: which template a collection's new entries start from,
// kept in the collection's configuration.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class UnitOfWork;

class DefaultTemplate {
 public:
  // Borrows both, which must outlive this object.
  DefaultTemplate(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  DefaultTemplate(const DefaultTemplate&) = delete;
  DefaultTemplate& operator=(const DefaultTemplate&) = delete;

  // One "collections" unit: the collection's configuration (or the empty
  // one) gets `templateUid` as its default, or none to clear it; its other
  // keys stay. Answers the saved collection. "collection_missing": the page
  // is gone or no collection.
  QCoro::Task<Page> set(std::string collectionUid, std::optional<std::string> templateUid);

  // The configured default when it is one of `templates` (the collection's
  // current templates), else none: a new entry then starts empty.
  static std::optional<std::string> chosen(const Page& collection, const std::vector<Page>& templates);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
