/*
 * Stores the default template's uid in the collection's configuration and later resolves it
 * against the templates at hand. set writes the uid as given, without looking the template up;
 * chosen drops a uid that matches none of them.
 */
#include "store/pages/default_template.h"

#include <algorithm>

#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/write/page_op_exception.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> DefaultTemplate::set(std::string collectionUid, std::optional<std::string> templateUid) {
  return unitOfWork_.runLabelled(page_labels::kCollections, [this, collectionUid = std::move(collectionUid),
                                                             templateUid = std::move(templateUid)](SqlSession& session) {
    const std::optional<Page> collection = pages_.byUid(session, collectionUid);
    if (!collection || !collection->isCollection()) throw PageOpException(PageOpException::kCollectionMissing);
    // Works on a copy of the whole configuration, since the save below hands the field over as one
    // value.
    CollectionConfig config = collection->collectionConfig.value_or(CollectionConfig{});
    config.defaultTemplate = templateUid;
    return pages_.save(session, collection->copyWith({.collectionConfig = Set(std::optional(config))}));
  });
}

std::optional<std::string> DefaultTemplate::chosen(const Page& collection, const std::vector<Page>& templates) {
  const std::optional<std::string> configured =
      collection.collectionConfig ? collection.collectionConfig->defaultTemplate : std::nullopt;
  if (!configured) return std::nullopt;
  // With "t2" configured and templates t1 and t3 the answer is none; the stored setting is left as
  // it is.
  const bool current = std::any_of(templates.begin(), templates.end(),
                                    [&](const Page& page) { return page.uid == *configured; });
  return current ? configured : std::nullopt;
}

}  // namespace vellumo
