/*
 * Creates an untitled collection page and its first view in one unit of work, after checking the
 * parent if one is given. The view is added second because it needs the uid of the new page.
 */
#include "store/create_collection_page.h"

#include "store/collection_view_adder.h"
#include "store/page_labels.h"
#include "store/page_op_exception.h"
#include "store/page_repository.h"
#include "store/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> CreateCollectionPage::create(std::string viewName, std::optional<std::string> parentUid) {
  // The lambda captures `this`, so the object must live until the task has finished.
  return unitOfWork_.runLabelled(page_labels::kCollections, [this, viewName = std::move(viewName),
                                                             parentUid = std::move(parentUid)](SqlSession& session) {
    if (parentUid) {
      const std::optional<Page> parent = pages_.byUid(session, *parentUid);
      // A parent in the trash is reported just like one that does not exist, whereas a parent that
      // is itself a collection gets its own code.
      if (!parent || parent->isTrashed()) throw PageOpException(PageOpException::kParentMissing);
      if (parent->isCollection()) throw PageOpException(PageOpException::kIntoCollection);
    }
    Page collection = pages_.create(session, {.kind = PageKind::collection, .title = "", .parentUid = parentUid});
    views_.addFirstView(session, collection.uid, viewName);
    return collection;
  });
}

}  // namespace vellumo
