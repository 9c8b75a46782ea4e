// CollectionDefaultTemplate: the template a collection's "New entry" starts
// from, chosen or cleared.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

namespace vellumo {

class PageRepository;
class UnitOfWork;

class CollectionDefaultTemplate {
 public:
  // Borrows both, which must outlive this object.
  CollectionDefaultTemplate(const PageRepository& pages, UnitOfWork& unitOfWork)
      : pages_(pages), unitOfWork_(unitOfWork) {}
  CollectionDefaultTemplate(const CollectionDefaultTemplate&) = delete;
  CollectionDefaultTemplate& operator=(const CollectionDefaultTemplate&) = delete;

  // One "collections" unit: the collection page saved with its default
  // template replaced (the other settings kept; a page without settings
  // gets ones holding only this). "collection_missing" when the page is
  // gone or no collection.
  QCoro::Task<void> set(std::string collectionUid, std::optional<std::string> templateUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
