// CreateCollectionPage: a new, empty collection with its first view.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

class CollectionViewAdder;
class PageRepository;
class UnitOfWork;

class CreateCollectionPage {
 public:
  // Borrows all three, which must outlive this object.
  CreateCollectionPage(const PageRepository& pages, UnitOfWork& unitOfWork, const CollectionViewAdder& views)
      : pages_(pages), unitOfWork_(unitOfWork), views_(views) {}
  CreateCollectionPage(const CreateCollectionPage&) = delete;
  CreateCollectionPage& operator=(const CreateCollectionPage&) = delete;

  // One "collections" unit: a collection with an empty title and the empty
  // configuration after the parent's last child, and a first table view
  // named `viewName`. An archived parent passes no archive state on.
  // Failures: "parent_missing" (parent gone or trashed), "into_collection"
  // (the parent is a collection).
  QCoro::Task<Page> create(std::string viewName, std::optional<std::string> parentUid = std::nullopt);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
  const CollectionViewAdder& views_;
};

}  // namespace vellumo
