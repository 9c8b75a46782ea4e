/*
 * Changes one setting of a collection page by reading the page, altering a copy of its config and
 * saving it, all in the session of one unit of work.
 */
#include "store/collection_screen/collection_default_template.h"

#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<void> CollectionDefaultTemplate::set(std::string collectionUid, std::optional<std::string> templateUid) {
  // The repository is the container's, kept while the database runs jobs.
  const PageRepository* pages = &pages_;
  // The job owns both strings and captures the repository pointer rather than this.
  return unitOfWork_.runLabelled(page_labels::kCollections, [pages, uid = std::move(collectionUid),
                                                             templateUid = std::move(templateUid)](SqlSession& session) {
    const std::optional<Page> collection = pages->byUid(session, uid);
    if (!collection || !collection->isCollection()) throw PageOpException(PageOpException::kCollectionMissing);
    CollectionConfig config = collection->collectionConfig.value_or(CollectionConfig{});
    // An empty optional clears the default; a given uid is stored without being looked up.
    config.defaultTemplate = templateUid;
    pages->save(session, collection->copyWith({.collectionConfig = std::optional<CollectionConfig>(config)}));
  });
}

}  // namespace vellumo
