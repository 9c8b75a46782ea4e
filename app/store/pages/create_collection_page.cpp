/*
 * Creates a collection page and its first view in one unit of work, after checking the parent in
 * that same unit.
 */
#include "store/pages/create_collection_page.h"

#include "store/pages/collection_view_adder.h"
#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> CreateCollectionPage::create(std::string viewName, std::optional<std::string> parentUid) {
  return unitOfWork_.runLabelled(page_labels::kCollections, [this, viewName = std::move(viewName),
                                                             parentUid = std::move(parentUid)](SqlSession& session) {
    if (parentUid) {
      const std::optional<Page> parent = pages_.byUid(session, *parentUid);
      if (!parent || parent->isTrashed()) throw PageOpException(PageOpException::kParentMissing);
      // A collection cannot be created directly under another; without a parentUid both checks are
      // skipped.
      if (parent->isCollection()) throw PageOpException(PageOpException::kIntoCollection);
    }
    Page collection = pages_.create(session, {.kind = PageKind::collection, .title = "", .parentUid = parentUid});
    // Needs the uid of the page just created, so it must come second.
    views_.addFirstView(session, collection.uid, viewName);
    return collection;
  });
}

}  // namespace vellumo
