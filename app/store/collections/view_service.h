// ViewService: creating, copying, changing, deleting and restoring the views
// of a collection.
//
// Each operation is one write labelled "collections". Deleting only marks
// the view deleted, so that an undo can restore it in its place. The
// service does not refuse to delete a collection's last view; the screen's
// state holder does. Holds no state.
#pragma once

#include <QCoroTask>

#include <string>

#include "model/collections/collection_view.h"

namespace vellumo {

class CollectionRepository;
class UnitOfWork;

class ViewService {
 public:
  // Borrows both, which must outlive this object.
  ViewService(const CollectionRepository& repository, UnitOfWork& unitOfWork)
      : repository_(repository), unitOfWork_(unitOfWork) {}
  ViewService(const ViewService&) = delete;
  ViewService& operator=(const ViewService&) = delete;

  // A new view after every other view of the collection, showing every live
  // property in property order, visible, and nothing else set.
  QCoro::Task<CollectionView> createView(std::string collectionUid, std::string name, ViewType type) const;
  // A copy of the view (configuration and type) under `name`, after every
  // other view. Fails with PageOpException "missing" when there is no such
  // view.
  QCoro::Task<CollectionView> duplicateView(std::string name, std::string sourceViewUid) const;
  // Writes the view as given, with at most CollectionViewConfig::kMaxSorts
  // sorts; answers the saved copy.
  QCoro::Task<CollectionView> saveView(CollectionView view) const;
  // Mark the view deleted, or not; PageOpException "missing" when there is
  // no such view.
  QCoro::Task<void> deleteView(std::string viewUid) const;
  QCoro::Task<void> restoreView(std::string viewUid) const;
  QCoro::Task<void> setDeleted(std::string viewUid, bool deleted) const;

 private:
  const CollectionRepository& repository_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
